/*
 * Turns symbol server answers into qelhost output: escaped texts for tab-split fields, a request
 * status from an HRESULT, and the error text of a failed request.
 */
#include "qelhostanswers.h"

#include "hostreports.h"

#include <symbolengineerrortext.h>

namespace QelHost {

std::string Escaped(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

int StatusOf(HRESULT hr)
{
    if (hr == S_OK)
        return 0;
    // For example, 0x80044005 keeps 0x4005 and gives status 5, while 0x80040000 gives -0x4000.
    if ((static_cast<ULONG>(hr) & 0xFFFF0000u) == 0x80040000u)
        return static_cast<int>(static_cast<ULONG>(hr) & 0xFFFF) - 0x4000;
    return -1;
}

std::string ErrorText(IQelSymbSrv *server, int status)
{
    CComBSTR text;
    if (server->GetErrorInfo(&text) == S_OK && text.m_str != nullptr) {
        std::string error = AnsiText(text.m_str);
        size_t colon = error.find(":\n");
        // The server's text is cut after its first colon followed by a line end.
        return colon != std::string::npos ? error.substr(colon + 2) : error;
    }
    return static_cast<LPCSTR>(GetSymbolEngineErrorText(&status));
}

} // namespace QelHost
