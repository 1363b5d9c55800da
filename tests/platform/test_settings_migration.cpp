/*
 * Checks that migrate_qsettings copies the store under the legacy names into the one under the
 * names it is given, and returns how many keys it copied. Both cases fill stores through put(),
 * run the migration and read the result back. The first goes from nothing to copy, to a copy, to a
 * repeat; the second starts with a key already in the current store.
 */
#include <gtest/gtest.h>
#include <QSettings>

#include "platform/settings_migration.h"
#include "tests/support/temp_home.h"

namespace {

const QString ORG = QStringLiteral("Tallowmere");
const QString APP = QStringLiteral("Viduv Uzedorid Areva");

class SettingsCarryOver : public TempHomeTest {
protected:
    static void put(const QString& Org, const QString& App, const QString& Key, const QVariant& Value) {
        QSettings Store(Org, App);
        Store.setValue(Key, Value);
        Store.sync();
    }
};

}  // namespace

TEST_F(SettingsCarryOver, CopiesTheFormerStoreOnceWithGroupsAndLeavesItAlone) {
    // This run must write nothing: a key left in the current store would make the later call
    // return 0 instead of 3.
    EXPECT_EQ(migrate_qsettings(ORG, APP), 0);  // a fresh installation
    EXPECT_TRUE(QSettings(ORG, APP).allKeys().isEmpty());

    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("ProposalMaker/RightPanelWidth"), 320);
    // The byte 0xff is not valid UTF-8, so a copy that went through text would not bring these
    // three bytes back.
    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("MainWindow/geometry"),
        QByteArray("\x01\x02\xff", 3));
    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("mode"), QStringLiteral("Ünïcode"));
    EXPECT_EQ(migrate_qsettings(ORG, APP), 3);

    QSettings Current(ORG, APP);
    EXPECT_EQ(Current.value(QStringLiteral("ProposalMaker/RightPanelWidth")).toInt(), 320);
    EXPECT_EQ(Current.value(QStringLiteral("MainWindow/geometry")).toByteArray(), QByteArray("\x01\x02\xff", 3));
    EXPECT_EQ(Current.value(QStringLiteral("mode")).toString(), QStringLiteral("Ünïcode"));
    EXPECT_EQ(QSettings(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME).allKeys().size(), 3);

    // The next start copies nothing, even keys the former store gained since.
    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("later"), 1);
    EXPECT_EQ(migrate_qsettings(ORG, APP), 0);
    EXPECT_FALSE(QSettings(ORG, APP).contains(QStringLiteral("later")));
}

TEST_F(SettingsCarryOver, ACurrentStoreWithOneKeyOfItsOwnIsNeverOverwritten) {
    put(ORG, APP, QStringLiteral("ProposalMaker/RightPanelWidth"), 500);
    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("ProposalMaker/RightPanelWidth"), 320);
    // Only the former store has this key, so its absence below shows that the whole copy is
    // skipped, not just the clashing key.
    put(LEGACY_ORGANIZATION_NAME, LEGACY_APPLICATION_NAME, QStringLiteral("other"), 1);
    EXPECT_EQ(migrate_qsettings(ORG, APP), 0);
    EXPECT_EQ(QSettings(ORG, APP).value(QStringLiteral("ProposalMaker/RightPanelWidth")).toInt(), 500);
    EXPECT_FALSE(QSettings(ORG, APP).contains(QStringLiteral("other")));
}
