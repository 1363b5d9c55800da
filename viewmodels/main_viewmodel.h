#pragma once

// The view-model the main window receives. It holds no state yet; the window keeps it
// and reads nothing from it.
class MainViewModel {
public:
    MainViewModel() = default;

    // Reserved for the window's own generation command; does nothing today.
    void generate_proposal() {}
};

// Registers MainViewModel under "MainViewModel". Start-up calls it before the main
// window registers.
void register_main_viewmodel();
