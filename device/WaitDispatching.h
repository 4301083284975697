#pragma once

namespace NsVexlo
{
// Pauses for the whole time with the message loop running, in slices of at
// most 100 ms, so that timers and user events go on during the pause. Off the
// message thread (or without one) it simply sleeps.
void waitDispatching(int milliseconds);

} // namespace NsVexlo
