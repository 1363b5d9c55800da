/*
 * Keeps the builders of views and view-models by name, and joins a view to its view-model when one
 * is created. Registration fills three maps, one of which links designer files to view-model
 * names; create_view_with_viewmodel then reads all three. The maps have no lock, and registration
 * has to come before creation.
 */
#include "desktop/registry/registry.h"

#include <QWidget>

namespace {

// Built on the first call, so a registration that runs during static initialisation already finds
// a usable map.
QMap<QString, ViewBuilder>& view_map() {
    static QMap<QString, ViewBuilder> Registry;
    return Registry;
}

QMap<QString, ViewModelBuilder>& viewmodel_map() {
    static QMap<QString, ViewModelBuilder> Registry;
    return Registry;
}

QMap<QString, QString>& ui_map() {
    static QMap<QString, QString> Map;
    return Map;
}

}  // namespace

const QMap<QString, ViewBuilder>& VIEW_REGISTRY() {
    return view_map();
}

const QMap<QString, ViewModelBuilder>& VIEWMODEL_REGISTRY() {
    return viewmodel_map();
}

const QMap<QString, QString>& UI_TO_VIEWMODEL_MAP() {
    return ui_map();
}

void register_viewmodel(const QString& Name, ViewModelBuilder Builder) {
    viewmodel_map().insert(Name, std::move(Builder));
    write_console_line(QStringLiteral("\u2705 ViewModel registered: ") + Name);
}

// Registering Name again without a UiFile leaves the file mapping of the earlier call in place.
void register_view(const QString& Name, ViewBuilder Builder, const std::optional<QString>& UiFile,
                   const std::optional<QString>& ViewModelName) {
    view_map().insert(Name, std::move(Builder));
    const bool HasUiFile = UiFile.has_value() && !UiFile->isEmpty();
    if (HasUiFile) {
        const bool HasViewModelName = ViewModelName.has_value() && !ViewModelName->isEmpty();
        ui_map().insert(*UiFile, HasViewModelName ? *ViewModelName : Name);
    }
    write_console_line(QStringLiteral("\u2705 View registered: ") + Name + QStringLiteral(" (UI: ") +
                       (HasUiFile ? *UiFile : QStringLiteral("None")) + QStringLiteral(")"));
}

// Returns a copy of the builder, which stays valid if Name is registered again.
ViewBuilder get_view(const QString& Name) {
    const auto Found = view_map().constFind(Name);
    if (Found == view_map().constEnd()) {
        throw RegistryLookupError(QStringLiteral("View '") + Name + QStringLiteral("' not registered!"));
    }
    return Found.value();
}

ViewModelBuilder get_viewmodel(const QString& Name) {
    const auto Found = viewmodel_map().constFind(Name);
    if (Found == viewmodel_map().constEnd()) {
        throw RegistryLookupError(QStringLiteral("ViewModel '") + Name + QStringLiteral("' not registered!"));
    }
    return Found.value();
}

// "MainWindow" is looked up as "MainWindow.ui"; with no entry, or an empty one, the result is
// "MainViewModel".
QString viewmodel_name_for_view(const QString& ViewName) {
    const QString UiFile = ViewName.endsWith(QStringLiteral(".ui")) ? ViewName : ViewName + QStringLiteral(".ui");
    const QString Mapped = ui_map().value(UiFile);
    if (!Mapped.isEmpty()) {
        return Mapped;
    }
    QString Derived = ViewName;
    return Derived.replace(QStringLiteral("Window"), QStringLiteral("ViewModel"));
}

ViewWithViewModel create_view_with_viewmodel(const QString& ViewName) {
    const ViewBuilder BuildView = get_view(ViewName);
    const ViewModelBuilder BuildViewModel = get_viewmodel(viewmodel_name_for_view(ViewName));
    ViewWithViewModel Pair;
    // The view-model comes first because the view's builder takes it. The std::any holds a shared
    // pointer, so the returned pair and the view refer to the same object.
    Pair.ViewModel = BuildViewModel();
    Pair.View = BuildView(Pair.ViewModel);
    return Pair;
}
