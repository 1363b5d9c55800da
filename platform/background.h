#pragma once

// One way to run a call off the GUI thread: run_in_background carries a call with plain
// values onto a new thread and hands its result back on the calling thread, unless the
// receiver has gone, the caller says the result is stale, or the run was cancelled.

#include <QPointer>
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

class QThread;

// A stop request shared between the caller and the call. Copies share one flag; any
// thread may set or read it. The call polls is_cancelled() between its steps and returns
// early when it is set; a cancelled run delivers nothing.
class CancelToken {
public:
    CancelToken() : _flag(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { _flag->store(true); }
    bool is_cancelled() const { return _flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> _flag;
};

// What the caller checks on delivery. IsStillCurrent runs on the calling thread just
// before the result would be handed over; false drops it (the receiver has moved on to
// another record, or a newer run has begun). Cancel is the run's stop flag: give one to
// keep a handle on it, or read it back from the BackgroundRun.
struct BackgroundOptions {
    std::function<bool()> IsStillCurrent;
    CancelToken Cancel;
};

// A count that the receiver moves on whenever what it shows changes; a run started at one
// count delivers only while the count is still the same. GUI thread only.
class BackgroundEpoch {
public:
    // Moves the count on, so every run begun before now is stale.
    void advance() { ++_value; }
    // The check for a run begun now. It holds on to no receiver: the run's receiver must
    // own this epoch, so the check is only made while the epoch still exists.
    std::function<bool()> current_check() const {
        return [this, Started = _value] { return _value == Started; };
    }
    // Handler wrapped so that it runs only while no advance() has come since now: for a
    // worker's signal or a queued call, connected with the epoch's owner as context. It
    // takes the arguments the handler takes, so a signal may carry more than it uses.
    template <class Handler>
    auto if_current(Handler Then) const {
        return [ IsCurrent = current_check(), Then = std::move(Then) ](
            auto&&... Values) mutable requires std::is_invocable_v<Handler&, decltype(Values)...> {
            if (IsCurrent()) {
                Then(std::forward<decltype(Values)>(Values)...);
            }
        };
    }

private:
    int _value = 0;
};

// The handle of one run. Thread turns null once the thread has finished and the
// process-wide thread keeper (never the caller) has deleted it; it ends on its own after
// the call returns, whether or not the result is still to be delivered, so waiting for it
// never waits on the calling thread. Cancel stops the run.
struct BackgroundRun {
    QPointer<QThread> Thread;
    CancelToken Cancel;
};

// The untyped form of run_in_background: OnFinished receives the call's result, or an
// empty std::any when the call threw.
BackgroundRun run_in_background_any(QObject* Parent, BackgroundOptions Options, std::function<std::any()> Callable,
                                    std::function<void(const std::any&)> OnFinished);

namespace background_detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A call that takes the run's CancelToken ahead of its arguments is given it.
template <class Callable, class... Args>
inline constexpr bool TAKES_CANCEL = std::is_invocable_v<Callable&, const CancelToken&, Args&...>;

template <class Callable, class... Args>
struct CallResult {
    using Type = std::invoke_result_t<Callable&, Args&...>;
};
template <class Callable, class... Args>
requires TAKES_CANCEL<Callable, Args...>
struct CallResult<Callable, Args...> {
    using Type = std::invoke_result_t<Callable&, const CancelToken&, Args&...>;
};

template <class Callable, class... Args>
concept BackgroundCallable = TAKES_CANCEL<Callable, Args...> || std::is_invocable_v<Callable&, Args&...>;
}  // namespace background_detail

// What OnFinished receives for a call returning Result: Result itself when that is already
// an optional (a failed call then reads as nullopt), else std::optional<Result>.
template <class Result>
using BackgroundResult =
    std::conditional_t<background_detail::IsOptional<Result>::value, Result, std::optional<Result>>;

// Runs Callable(Args...) on a new thread and returns at once; a call whose first parameter
// is a CancelToken gets the run's token first, to poll. OnFinished(Result) then runs once on
// the calling (GUI) thread with the call's value, or an empty optional when the call threw
// (the error goes to the crash log). The call is always made; cancelling only tells it to
// stop early and drops its result.
// It does not run when Parent has gone, when the run was cancelled, or when
// Options.IsStillCurrent answers false. Args are copied now, so the call gets plain values;
// it must not touch widgets. The destruction of Parent cancels the run. Its thread is never
// destroyed while it runs: it finishes unobserved and is deleted when it ends.
template <class Callable, class Handler, class... Args>
requires background_detail::BackgroundCallable<Callable, Args...> BackgroundRun
run_in_background(QObject* Parent, BackgroundOptions Options, Callable Call, Handler OnFinished, Args... CallArgs) {
    using Result = typename background_detail::CallResult<Callable, Args...>::Type;
    static_assert(!std::is_void_v<Result>, "the background call must return a value");
    using Delivered = BackgroundResult<Result>;
    auto Wrapped = [Call = std::move(Call), Bound = std::make_tuple(std::move(CallArgs)...),
                    Cancel = Options.Cancel]() mutable -> std::any {
        if constexpr (background_detail::TAKES_CANCEL<Callable, Args...>) {
            return std::any(std::apply([&](auto&... Values) { return Call(std::as_const(Cancel), Values...); }, Bound));
        } else {
            return std::any(std::apply(Call, Bound));
        }
    };
    auto Deliver = [OnFinished = std::move(OnFinished)](const std::any& Value) {
        if (const auto* Held = std::any_cast<Result>(&Value)) {
            OnFinished(Delivered(*Held));
        } else {
            OnFinished(Delivered());
        }
    };
    return run_in_background_any(Parent, std::move(Options), std::move(Wrapped), std::move(Deliver));
}

// The same without a staleness check or a token of the caller's.
template <class Callable, class Handler, class... Args>
requires background_detail::BackgroundCallable<Callable, Args...> BackgroundRun run_in_background(QObject* Parent,
                                                                                                  Callable Call,
                                                                                                  Handler OnFinished,
                                                                                                  Args... CallArgs) {
    return run_in_background(Parent, BackgroundOptions{}, std::move(Call), std::move(OnFinished),
                             std::move(CallArgs)...);
}
