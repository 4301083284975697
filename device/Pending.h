#pragma once

#include <future>

namespace NsVexlo
{
// The result of work started ahead on a thread of its own, taken once (waiting
// for it if it is not done yet); a default value when nothing is pending.
template <typename T>
T takePending(std::future<T>& pending)
{
    if (! pending.valid())
        return T {};
    return pending.get();
}

inline void takePending(std::future<void>& pending)
{
    if (pending.valid())
        pending.get();
}
} // namespace NsVexlo
