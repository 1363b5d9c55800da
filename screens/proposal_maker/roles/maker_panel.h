#pragma once

// The right panel around the editor.
class MakerPanel {
public:
    virtual ~MakerPanel() = default;
    virtual void apply_right_panel_mode() = 0;
    virtual void schedule_default_split() = 0;
    virtual void show_editor(bool IsShown) = 0;
};
