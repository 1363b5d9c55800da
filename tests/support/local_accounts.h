#pragma once

#include <QString>
#include <optional>

#include "tests/support/temp_home.h"

// Local accounts for screen tests, hashed at bcrypt's lowest cost so that signing in stays
// quick; the account service still checks them, since the cost comes from the hash.

// The bcrypt hash of Secret at cost 4.
QString quick_hash(const QString& Secret);

// Adds an account straight to the user store. LastLoginAt is UTC text, absent for an
// account that never signed in.
void add_quick_account(const QString& Email, const QString& Password,
                       const std::optional<QString>& LastLoginAt = std::nullopt);

// A fresh temporary home and a fresh account service for each test.
class AuthScreenTest : public TempHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
