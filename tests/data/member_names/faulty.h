// One Pascal private member among sound ones, and a public and a protected method named _x:
// the member name check names each.
#include <QString>

class Account {
public:
    QString name() const { return _name; }
    void _refresh();

protected:
    bool _is_stale() const { return _name.isEmpty(); }

private:
    QString _name;
    int Planted = 0;
};
