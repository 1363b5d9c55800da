/*
 * Resolves the database path once, in the constructor, and hands that same text to each store it
 * makes; no connection passes between them. The store headers are included here because the class
 * header only forward-declares those types, and returning one by value needs the complete type.
 */
#include "storage/repositories/store_factory.h"

#include "storage/repositories/answer_repository.h"
#include "storage/repositories/budget_repository.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/store_support.h"
#include "storage/repositories/user_repository.h"

// The stores get a path that is not empty, so none of them falls back to the settings.
StoreFactory::StoreFactory(const QString& DbPath) : _db_path(resolve_store_db_path(DbPath)) {}

ProposalRepository StoreFactory::proposals() const {
    return ProposalRepository(_db_path);
}

GrantCallRepository StoreFactory::grant_calls() const {
    return GrantCallRepository(_db_path);
}

NGOProfileRepository StoreFactory::profiles() const {
    return NGOProfileRepository(_db_path);
}

BudgetRepository StoreFactory::budgets() const {
    return BudgetRepository(_db_path);
}

AnswerRepository StoreFactory::answers() const {
    return AnswerRepository(_db_path);
}

UserRepository StoreFactory::users() const {
    return UserRepository(_db_path);
}
