#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <functional>
#include <memory>

using AppFactory = std::function<std::unique_ptr<QCoreApplication>(int&, char**)>;

// Shared start of every test program: a process-wide temporary HOME, so that even a test
// without the TempHomeTest fixture never touches the real home folder. The factory makes
// the application object (widgets or not), so headless tests never load Qt Widgets.
int run_all_tests(int Argc, char** Argv, const AppFactory& MakeApp);
