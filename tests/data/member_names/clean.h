// Declarations the member name check must pass: every private or protected data member is
// _snake_case, nothing else in a class looks like a data member to it, and no public or
// protected method is named _x (private ones may be; calls and initializers of _x members
// in public code are no declarations; a namespace's own helpers and the definitions of a class's
// private methods outside it may be named _x).
#include <QString>
#include <QStringList>
#include <functional>

namespace fixture {

struct Record {
    QString Name;
    int Count = 0;
};

class Widget {
    int _width = 0;

public:
    explicit Widget(const QStringList& Items = {}, const QString& Label = QString(), bool Dense = false);
    bool operator!=(const Widget& Other) const { return !(_width == Other._width); }
    static Widget make() { return Widget(QStringList{}); }
    int Public = 0;

signals:
    void changed(int Value);

private:
    enum class Mode { Plain, Rich };
    struct Entry {
        QString Key;
        QString Value;
    };
    static constexpr int MAX_ITEMS = 4;
    using Callback = std::function<void(int)>;
    friend class Record;
    const char* _text = "class Bad { int Pascal; };";  // int Pascal;
    /* QString Hidden; */
    std::function<void(int, bool)> _on_change = [](int Width, bool Wide) {
        (void)Width;
        (void)Wide;
    };
    QList<QPair<QString, int>> _pairs{{QStringLiteral("a"), 1}};
    Mode _mode = Mode::Plain;
    unsigned _flag : 1;

protected:
    int _height{0}, _depth = 0;
    int depth() const { return _measure(_depth); }

private:
    int _measure(int Value) const { return Value + _width; }
    void _relayout();
};

class Reader {
public:
    Reader(int Limit, int Width);
    std::function<void()> OnDone = [this] { _reset(); };
    int limit() const { return _limit; }

private:
    void _reset() {}
    QList<int> _buffer;
    int _limit = 0;
    int _width = 0;
};

int _private_helper(int Value);

}  // namespace fixture

struct _xmlNode;
inline void fixture::Widget::_relayout() {}
inline fixture::Reader::Reader(int Limit, int Width) : _buffer{Limit, 0}, _limit(Limit), _width(Width) {}
