#include "widgets/teardown.h"

#include <QObject>

void release_descendant_connections(QObject* Owner, const QList<QObject*>& Receivers) {
    QList<QObject*> All{Owner};
    All.append(Receivers);
    const QList<QObject*> Descendants = Owner->findChildren<QObject*>();
    for (QObject* Descendant : Descendants) {
        for (QObject* Receiver : std::as_const(All)) {
            if (Receiver != Descendant) {
                QObject::disconnect(Descendant, nullptr, Receiver, nullptr);
            }
        }
    }
}
