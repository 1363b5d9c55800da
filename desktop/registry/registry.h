#pragma once

#include <QMap>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/registry/screen_factory.h"

class QWidget;

// Registries of top-level views and the view-models handed to them. A view-model is held
// as a std::any wrapping a std::shared_ptr of its class, so a view takes exactly the
// view-model class it was written for (a mismatch throws std::bad_any_cast).
using ViewModelHolder = std::any;
using ViewModelBuilder = std::function<ViewModelHolder()>;
using ViewBuilder = std::function<std::unique_ptr<QWidget>(const ViewModelHolder& ViewModel)>;

// Name to builder, compared exactly; filled at start-up, then only read. GUI thread only.
const QMap<QString, ViewBuilder>& VIEW_REGISTRY();
const QMap<QString, ViewModelBuilder>& VIEWMODEL_REGISTRY();
// Designer file name (with ".ui") to the view-model name registered with it.
const QMap<QString, QString>& UI_TO_VIEWMODEL_MAP();

// Stores Builder under Name (replacing an earlier entry) and writes
// "✅ ViewModel registered: <Name>".
void register_viewmodel(const QString& Name, ViewModelBuilder Builder);

template <class ViewModelClass>
void register_viewmodel(const QString& Name) {
    register_viewmodel(Name, [] { return ViewModelHolder(std::make_shared<ViewModelClass>()); });
}

// Stores Builder under Name (replacing an earlier entry). When UiFile is given and not
// empty, maps it to ViewModelName when that is given and not empty, else to Name. Writes
// "✅ View registered: <Name> (UI: <UiFile or None>)".
void register_view(const QString& Name, ViewBuilder Builder, const std::optional<QString>& UiFile = std::nullopt,
                   const std::optional<QString>& ViewModelName = std::nullopt);

// The same for a view class constructed from std::shared_ptr<ViewModelClass>.
template <class ViewClass, class ViewModelClass>
void register_view(const QString& Name, const std::optional<QString>& UiFile = std::nullopt,
                   const std::optional<QString>& ViewModelName = std::nullopt) {
    register_view(
        Name,
        [](const ViewModelHolder& ViewModel) {
            return std::unique_ptr<QWidget>(new ViewClass(std::any_cast<std::shared_ptr<ViewModelClass>>(ViewModel)));
        },
        UiFile, ViewModelName);
}

// Throw RegistryLookupError ("View '<Name>' not registered!", "ViewModel '<Name>' not
// registered!") when nothing is registered under Name.
ViewBuilder get_view(const QString& Name);
ViewModelBuilder get_viewmodel(const QString& Name);

// The view-model name create_view_with_viewmodel picks for ViewName: the map's entry for
// the designer file derived from the name (ViewName, plus ".ui" unless it ends so) when
// that entry is not empty, else ViewName with every "Window" replaced by "ViewModel".
QString viewmodel_name_for_view(const QString& ViewName);

struct ViewWithViewModel {
    std::unique_ptr<QWidget> View;
    ViewModelHolder ViewModel;
};

// Looks up the view (failing before anything else is looked up), then the view-model
// chosen by viewmodel_name_for_view (failing before anything is built), builds the
// view-model, then the view from it. An error of either constructor passes through; a
// view-model built before a failing view is discarded.
ViewWithViewModel create_view_with_viewmodel(const QString& ViewName);
