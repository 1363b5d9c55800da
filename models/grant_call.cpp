/*
 * Builds checklist items as JSON objects and reads them back one member at a time, so that the
 * member names are spelled out in this code only where an item is made and in the matching reader.
 */
#include "models/grant_call.h"

// Every member is inserted even when its text is empty, so an item made here does not depend on
// the readers' fallbacks.
GrantChecklistItem make_checklist_item(const QString& Text, const QString& Category, const QString& Status,
                                       const QString& Reason, bool IsConfirmed) {
    JsonValue Item = JsonValue::object();
    Item.insert(QStringLiteral("Text"), Text);
    Item.insert(QStringLiteral("Category"), Category);
    Item.insert(QStringLiteral("Status"), Status);
    Item.insert(QStringLiteral("Reason"), Reason);
    Item.insert(QStringLiteral("IsConfirmed"), IsConfirmed);
    return Item;
}

QString checklist_item_text(const GrantChecklistItem& Item) {
    return Item.value(QStringLiteral("Text")).to_string();
}

QString checklist_item_category(const GrantChecklistItem& Item) {
    return Item.value(QStringLiteral("Category")).to_string();
}

// Status, Reason and IsConfirmed are left out. An item without a text still gets its row, so row
// numbers match checklist positions.
QList<QVariantMap> checklist_requirement_rows(const QList<GrantChecklistItem>& Checklist) {
    QList<QVariantMap> Rows;
    Rows.reserve(Checklist.size());
    for (const GrantChecklistItem& Item : Checklist) {
        Rows.append({{QStringLiteral("Text"), checklist_item_text(Item)},
                     {QStringLiteral("Category"), checklist_item_category(Item)}});
    }
    return Rows;
}

QString checklist_item_status(const GrantChecklistItem& Item) {
    return Item.value(QStringLiteral("Status")).to_string();
}

QString checklist_item_reason(const GrantChecklistItem& Item) {
    return Item.value(QStringLiteral("Reason")).to_string();
}

bool checklist_item_is_confirmed(const GrantChecklistItem& Item) {
    // The argument is the fallback: without the member an item counts as unconfirmed.
    return Item.value(QStringLiteral("IsConfirmed")).to_bool(false);
}
