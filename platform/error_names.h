#pragma once

#include <QString>
#include <exception>

// The class name of the error's dynamic type, demangled and without its namespaces:
// "ImportPlanError", "runtime_error".
QString error_class_name(const std::exception& Error);
