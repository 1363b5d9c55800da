// Declarations the member name check must pass: every private or protected data member is
// _snake_case, and nothing else in a class looks like a data member to it.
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
};

}  // namespace fixture
