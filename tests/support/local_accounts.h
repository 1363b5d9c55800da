#pragma once

#include <QString>
#include <optional>

#include "tests/support/temp_home.h"

// Local accounts for screen tests, hashed at bcrypt's lowest cost so that signing in stays
// quick; the account service still checks them, since the cost comes from the hash.

// The bcrypt hash of Secret at cost 4.
QString quick_hash(const QString& Secret);

// Stores the signed sign-in state and its key when the user store has no account yet, as
// the program's first sign-up does before it makes the first account (accounts found
// without them read as a removed state and are locked).
void store_first_sign_in_state();

// Adds an account straight to the user store, after store_first_sign_in_state. LastLoginAt
// is UTC text, absent for an account that never signed in.
void add_quick_account(const QString& Email, const QString& Password,
                       const std::optional<QString>& LastLoginAt = std::nullopt);

// A fresh temporary home and a fresh account service for each test.
class AuthScreenTest : public TempHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
