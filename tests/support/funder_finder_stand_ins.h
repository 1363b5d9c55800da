#pragma once

#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "screens/funder_finder/screen.h"

// Stand-ins for the Funders screen's outside collaborators, so that no test reaches a real
// listing, call page or location service.

// A blocking call that returns only when the test releases it: every call counts itself as
// started, then waits for one release.
class HeldCalls {
public:
    void release(int Count = 1) { _gate.release(Count); }
    int started() const { return _started.load(); }
    void wait_for_release() {
        ++_started;
        _gate.acquire();
    }

private:
    QSemaphore _gate;
    std::atomic<int> _started{0};
};

// A call of Kind open to Countries, opened ten days ago and closing in two months, by
// "Asha Trust", its page under "https://funds.example.org/calls/" unless Url is given.
FundCall fund_row(const QString& Id, const QString& Name, const QStringList& Countries,
                  const QString& Kind = QStringLiteral("grant"), const QString& Url = QString());
// Three Indian calls and one worldwide one, all open for two more months, then one Kenyan
// call; opened a week apart, newest first in this order.
QList<FundCall> india_catalog();

// Collaborators that answer at once and never go out: no territory from the network, every
// page "offline", no listings, addresses opened into OpenedUrls (when given).
FunderFinderOptions offline_funder_finder_options(std::shared_ptr<QStringList> OpenedUrls = nullptr);

// Registers "FunderFinder" as the program does, on the current HOME's database, with the
// offline collaborators above.
void register_stand_in_funder_finder();
