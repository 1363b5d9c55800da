#pragma once

#include <QApplication>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace gallery {

struct GallerySheet {
    std::string Name;
    std::function<std::unique_ptr<QWidget>()> Build;
    // Screens render at 1280 × 800, dialogs and kits at their own size (an empty size).
    QSize Size;
};

// Every sheet, each area's in the order its file lists them.
const std::vector<GallerySheet>& gallery_sheets();

// One function per area appends that area's sheets; gallery_sheets() calls each in turn.
void add_widgets_sheets(std::vector<GallerySheet>& Sheets);
void add_auth_sheets(std::vector<GallerySheet>& Sheets);
void add_main_window_sheets(std::vector<GallerySheet>& Sheets);
void add_startup_sheets(std::vector<GallerySheet>& Sheets);
void add_proposal_maker_sheets(std::vector<GallerySheet>& Sheets);
void add_exports_sheets(std::vector<GallerySheet>& Sheets);
void add_visuals_sheets(std::vector<GallerySheet>& Sheets);
void add_templates_sheets(std::vector<GallerySheet>& Sheets);
void add_insert_page_sheets(std::vector<GallerySheet>& Sheets);
void add_preview_sheets(std::vector<GallerySheet>& Sheets);
void add_theme_sheets(std::vector<GallerySheet>& Sheets);
void add_budget_sheets(std::vector<GallerySheet>& Sheets);
void add_version_sheets(std::vector<GallerySheet>& Sheets);
void add_settings_sheets(std::vector<GallerySheet>& Sheets);

// A dialog opened as the program opens it (at its own size) and then used: what it shows
// afterwards is what a person sees, not what a fresh layout would give.
template <class Dialog>
std::unique_ptr<Dialog> opened(std::unique_ptr<Dialog> Window) {
    Window->show();
    QApplication::setActiveWindow(Window.get());
    QApplication::processEvents();
    return Window;
}

}  // namespace gallery

using gallery::GallerySheet;
using gallery::opened;
