/*
 * Empty defaults, so a derived sink overrides only the events it follows.
 */
#include "qelcommobjsink.h"

void CQelCommObjSink::OnCommObjectEvent(IUnknown *, ULONG, BOOL) {}

void CQelCommObjSink::OnCommObjectEvent2(IUnknown *, ULONG) {}
