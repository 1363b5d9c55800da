#pragma once

#include <QString>

class AnswerRepository;
class BudgetRepository;
class GrantCallRepository;
class NGOProfileRepository;
class ProposalRepository;
class UserRepository;

// Makes the database stores, every one on the same file. Each call returns a new store
// (a store holds only its path, so copies are cheap); its constructor creates the tables
// it needs when they are missing and throws SqliteError when it cannot. The stores' own
// argument-free constructors still work and mean the configured database.
class StoreFactory {
public:
    // Stores on DbPath, or on the configured database when DbPath is empty, resolved here
    // once: a later change of the settings does not move these stores. Creates the
    // file's folder. Throws what resolve_store_db_path throws.
    explicit StoreFactory(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    ProposalRepository proposals() const;
    GrantCallRepository grant_calls() const;
    NGOProfileRepository profiles() const;
    BudgetRepository budgets() const;
    AnswerRepository answers() const;
    UserRepository users() const;

private:
    QString _db_path;
};
