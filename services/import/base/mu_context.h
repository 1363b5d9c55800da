#pragma once

// One MuPDF context for one reading or writing of a PDF, freed on scope exit. MuPDF's
// JavaScript is never enabled on it, so no script of an outside document runs. A context
// belongs to the thread that made it.

#include <mupdf/fitz.h>

#include "utils/app_error.h"

class MuContext {
public:
    // Alloc, when given, serves every allocation of the context and must outlive it.
    explicit MuContext(const fz_alloc_context* Alloc = nullptr)
        : Ctx(fz_new_context(Alloc, nullptr, FZ_STORE_DEFAULT)) {
        if (Ctx == nullptr) {
            throw AppError(QStringLiteral("The PDF library could not start."));
        }
    }
    ~MuContext() { fz_drop_context(Ctx); }
    MuContext(const MuContext&) = delete;
    MuContext& operator=(const MuContext&) = delete;
    fz_context* Ctx;
};
