#pragma once

#include <memory>
#include <optional>

#include "screens/grant_call_intake/form.h"
#include "storage/repositories/grant_call_repository.h"

// A grant call form on the calls' store of the test's fresh home. Base is the home's fixture
// (TempHomeTest, or AiProviderTest for the stand-in model server). The store is there once
// SetUp has run, so a case's own set-up can store a profile beside it before make_form; the
// form goes before the home does.
template <typename Base>
class GrantCallFormFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        _repository.emplace();
    }
    void TearDown() override {
        _form.reset();
        Base::TearDown();
    }

    // The form at a screen's size, shown when IsShown.
    void make_form(bool IsShown) {
        _form = std::make_unique<GrantCallForm>(*_repository);
        _form->resize(1280, 800);
        if (IsShown) {
            _form->show();
        }
    }

    std::optional<GrantCallRepository> _repository;
    std::unique_ptr<GrantCallForm> _form;
};
