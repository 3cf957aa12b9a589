/*
 * Empty default handlers; derived sinks override only what they need.
 */
#include "tarstateeventsink.h"

void CTarStateEventSink::OnTargetStateChange(ULONG, ULONG) {}

void CTarStateEventSink::OnTargetStateNotify(ULONG, ULONG) {}

void CTarStateEventSink::OnTargetStateEvent() {}
