/*
 * Answers message boxes through one process-wide handler. Installing the handler and calling it
 * both hold the same mutex, so boxes are answered one at a time, and a handler that called these
 * functions would lock that mutex again. Without a handler, DismissedAnswer picks the answer from
 * the box's buttons alone.
 */
#include "messagebox.h"

#include <mutex>

namespace {

struct MessageBoxHandler {
    std::mutex lock;
    QEL_MESSAGE_BOX_HANDLER handler = nullptr;
    void *context = nullptr;
};

MessageBoxHandler &Handler()
{
    // Never freed, so boxes still work while statics are being destroyed.
    static MessageBoxHandler *handler = new MessageBoxHandler;
    return *handler;
}

int DismissedAnswer(UINT style)
{
    // The mask keeps only the button bits, so MB_YESNO with an icon still answers IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace

void QelSetMessageBoxHandler(QEL_MESSAGE_BOX_HANDLER handler, void *context)
{
    MessageBoxHandler &box = Handler();
    std::lock_guard<std::mutex> hold(box.lock);
    box.handler = handler;
    box.context = context;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    MessageBoxHandler &box = Handler();
    std::lock_guard<std::mutex> hold(box.lock);
    if (box.handler == nullptr)
        return DismissedAnswer(style);
    return box.handler(box.context, owner, text, caption, style);
}
