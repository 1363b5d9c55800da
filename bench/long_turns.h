#pragma once

// The application of the benchmarks that time what the writer waits for: every event the
// GUI thread dispatches from its event loop is timed, so a benchmark can say which events
// held the longest stretches of a road (the receiver's class and name and the event's
// type) and when each one ended. Nested dispatches count in the one that holds them.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct LongTurn {
    qint64 Ms = 0;
    // The GUI thread's own processor time in it: the part other programs on a loaded machine
    // cannot stretch.
    qint64 CpuMs = 0;
    QString What;
    // When it started and ended, in nanoseconds on the application's clock (now_ns).
    qint64 StartNs = 0;
    qint64 EndNs = 0;
};

class TimedApplication : public QApplication {
public:
    TimedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) { _clock.start(); }

    static TimedApplication* instance() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

    // Starts keeping the dispatches of MinMs or longer (the list emptied).
    void start_recording(double MinMs) {
        _min_ns = static_cast<qint64>(MinMs * 1e6);
        _turns.clear();
        _is_recording = true;
    }
    void stop_recording() { _is_recording = false; }
    // The kept dispatches, longest first.
    std::vector<LongTurn> longest(size_t Count) const {
        std::vector<LongTurn> Sorted = _turns;
        std::sort(Sorted.begin(), Sorted.end(), [](const LongTurn& A, const LongTurn& B) { return A.Ms > B.Ms; });
        if (Sorted.size() > Count) {
            Sorted.resize(Count);
        }
        return Sorted;
    }
    // The kept dispatches that ran from FromNs to ToNs, in the order they ran.
    std::vector<LongTurn> between(qint64 FromNs, qint64 ToNs) const {
        std::vector<LongTurn> Within;
        for (const LongTurn& Turn : _turns) {
            if (Turn.EndNs > FromNs && Turn.StartNs < ToNs) {
                Within.push_back(Turn);
            }
        }
        return Within;
    }
    // One line: "12 ms QTimer 'tone' Timer; 9 ms ...".
    std::string longest_text(size_t Count) const {
        QStringList Parts;
        for (const LongTurn& Turn : longest(Count)) {
            Parts << QStringLiteral("%1 ms (%2 ms on the CPU) %3").arg(Turn.Ms).arg(Turn.CpuMs).arg(Turn.What);
        }
        return Parts.join(QStringLiteral("; ")).toStdString();
    }
    // Called after every outermost dispatch with the receiver, the event's type and when it
    // started and ended (nanoseconds on this application's clock).
    std::function<void(QObject*, QEvent::Type, qint64, qint64)> AfterDispatch;
    qint64 now_ns() const { return _clock.nsecsElapsed(); }

    bool notify(QObject* Receiver, QEvent* Event) override {
        // Other threads' dispatches are not timed, and leave the GUI thread's depth alone.
        if (QThread::currentThread() != thread()) {
            return QApplication::notify(Receiver, Event);
        }
        if (_depth > 0) {
            ++_depth;
            const bool Result = QApplication::notify(Receiver, Event);
            --_depth;
            return Result;
        }
        const QEvent::Type Type = Event->type();
        const qint64 Start = _clock.nsecsElapsed();
        // What the receiver is, taken before the dispatch, which may delete it; made into
        // words only for a long one, so that timing every dispatch costs the thread little.
        Receiving What;
        qint64 StartCpu = 0;
        if (_is_recording) {
            What = receiving(Receiver, Type);
            StartCpu = thread_cpu_ns();
        }
        ++_depth;
        const bool Result = QApplication::notify(Receiver, Event);
        --_depth;
        const qint64 End = _clock.nsecsElapsed();
        if (_is_recording && End - Start >= _min_ns) {
            _turns.push_back(
                {(End - Start) / 1000000, (thread_cpu_ns() - StartCpu) / 1000000, describe(What), Start, End});
        }
        if (AfterDispatch) {
            AfterDispatch(Receiver, Type, Start, End);
        }
        return Result;
    }

private:
    static qint64 thread_cpu_ns() {
        timespec Now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
        return static_cast<qint64>(Now.tv_sec) * 1000000000 + Now.tv_nsec;
    }
    // What a description of a dispatch is made of.
    struct Receiving {
        const char* ClassName = "";
        QString Name;
        int TimerInterval = -1;  // -1 for no timer
        const char* ParentClassName = nullptr;
        QString ParentName;
        QEvent::Type Type = QEvent::None;
    };
    static Receiving receiving(QObject* Receiver, QEvent::Type Type) {
        Receiving What;
        What.ClassName = Receiver->metaObject()->className();
        What.Name = Receiver->objectName();
        if (const auto* Timer = qobject_cast<const QTimer*>(Receiver)) {
            What.TimerInterval = Timer->interval();
        }
        if (QObject* Parent = Receiver->parent()) {
            What.ParentClassName = Parent->metaObject()->className();
            What.ParentName = Parent->objectName();
        }
        What.Type = Type;
        return What;
    }
    static QString describe(const Receiving& What) {
        QString Text = QString::fromLatin1(What.ClassName);
        if (!What.Name.isEmpty()) {
            Text += QStringLiteral(" '") + What.Name + QStringLiteral("'");
        }
        if (What.TimerInterval >= 0) {
            Text += QStringLiteral("(%1 ms)").arg(What.TimerInterval);
        }
        if (What.ParentClassName != nullptr) {
            Text += QStringLiteral(" in ") + QString::fromLatin1(What.ParentClassName);
            if (!What.ParentName.isEmpty()) {
                Text += QStringLiteral(" '") + What.ParentName + QStringLiteral("'");
            }
        }
        const QMetaEnum Types = QMetaEnum::fromType<QEvent::Type>();
        const char* Name = Types.valueToKey(What.Type);
        return Text + QStringLiteral(" ") + (Name ? QString::fromLatin1(Name) : QString::number(int(What.Type)));
    }

    QElapsedTimer _clock;
    int _depth = 0;
    bool _is_recording = false;
    qint64 _min_ns = 0;
    std::vector<LongTurn> _turns;
};

// Where the longest stretch between two turns of the event loop fell, on the application's
// clock, ticked as run_measuring_gui_stretch ticks: the turns recorded in it say what held it.
class StretchWindow {
public:
    explicit StretchWindow(TimedApplication& App) : _app(App), _last_ns(App.now_ns()) {
        _ticks.setInterval(0);
        QObject::connect(&_ticks, &QTimer::timeout, [this] {
            const qint64 Now = _app.now_ns();
            if (Now - _last_ns > _to_ns - _from_ns) {
                _from_ns = _last_ns;
                _to_ns = Now;
            }
            _last_ns = Now;
        });
        _ticks.start();
    }
    // "612.4 ms: 230.1 ms ImportRun Timer, 190.0 ms ...", the turns in the order they ran.
    std::string text() const {
        QStringList Parts;
        for (const LongTurn& Turn : _app.between(_from_ns, _to_ns)) {
            Parts << QStringLiteral("%1 ms %2").arg(milliseconds(Turn.EndNs - Turn.StartNs)).arg(Turn.What);
        }
        return QStringLiteral("%1 ms: ").arg(milliseconds(_to_ns - _from_ns)).toStdString() +
               Parts.join(QStringLiteral(", ")).toStdString();
    }

private:
    static QString milliseconds(qint64 Ns) { return QString::number(static_cast<double>(Ns) / 1e6, 'f', 1); }

    TimedApplication& _app;
    QTimer _ticks;
    qint64 _last_ns = 0;
    qint64 _from_ns = 0;
    qint64 _to_ns = 0;
};
