// One Pascal private member among sound ones: the member name check names it.
#include <QString>

class Account {
public:
    QString name() const { return _name; }

private:
    QString _name;
    int Planted = 0;
};
