/*
 * Makes low-cost bcrypt hashes and puts accounts straight into the user store, with a new home and
 * account service around each test.
 */
#include "tests/support/local_accounts.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include "auth/auth_service.h"
#include "models/user_account.h"
#include "storage/repositories/user_repository.h"

QString quick_hash(const QString& Secret) {
    char Salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // The prefix selects bcrypt and 4 means 2^4 = 16 rounds. With no random bytes passed in, the
    // library draws its own salt, so two hashes of one text differ.
    EXPECT_NE(crypt_gensalt_rn("$2b$", 4, nullptr, 0, Salt, sizeof(Salt)), nullptr);
    crypt_data Work{};
    return QString::fromLatin1(crypt_rn(Secret.toUtf8().constData(), Salt, &Work, sizeof(Work)));
}

void store_first_sign_in_state() {
    if (!UserRepository().has_any_account()) {
        // With no account the service starts fresh; any save stores the state and its key.
        AuthService().sign_out();
    }
}

void add_quick_account(const QString& Email, const QString& Password, const std::optional<QString>& LastLoginAt) {
    store_first_sign_in_state();
    UserRepository().create(
        UserAccount(std::nullopt, QStringLiteral("Amina Okafor"), Email, QStringLiteral("+254 700 000000"),
                    QStringLiteral("Kenya"), QStringLiteral("Lake Basin Trust"), quick_hash(Password),
                    quick_hash(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ")), ROLE_OWNER, utcnow_text(), LastLoginAt));
}

void AuthScreenTest::SetUp() {
    TempHomeTest::SetUp();
    AuthService::reset_instance_for_tests();
}

void AuthScreenTest::TearDown() {
    // Runs in the reverse order of SetUp: the service goes while its home is still there.
    AuthService::reset_instance_for_tests();
    TempHomeTest::TearDown();
}
