// One Pascal private member among sound ones, a public and a protected method named _x, and a
// variable and a function of the global namespace named _x: the member name check names each.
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

int _planted_total = 0;
void _planted_helper(int Value);
