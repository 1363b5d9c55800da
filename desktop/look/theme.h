#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "utils/app_error.h"

// A name that is not a colour token of the active table.
class ColorTokenError : public AppError {
public:
    using AppError::AppError;
};

// A colour text that is not of the form "#rrggbb".
class ColorValueError : public AppError {
public:
    using AppError::AppError;
};

// Token values that break the contrast contract; the message lists every broken pair.
class ContrastFloorError : public AppError {
public:
    using AppError::AppError;
};

// An ordered map from token name to "#rrggbb" text. Copies are independent values.
class ColorTable {
public:
    // The value of Name; throws std::out_of_range when there is no such token.
    QString operator[](const QString& Name) const;
    bool contains(const QString& Name) const { return _values.contains(Name); }
    // The value of Name, or nothing.
    std::optional<QString> find(const QString& Name) const;
    // Adds a token at the end, or changes the value of an existing one in place.
    void set(const QString& Name, const QString& Value);
    // Token names in table order.
    const QStringList& names() const { return _names; }
    qsizetype size() const { return _names.size(); }
    bool isEmpty() const { return _names.isEmpty(); }
    bool operator==(const ColorTable& Other) const = default;

private:
    QStringList _names;
    QHash<QString, QString> _values;
};

// The colour factory: every colour of the interface by the meaning of its token. Never
// instantiated; safe to call from any thread (the table is filled once and then read).
class ThemeManager {
public:
    ThemeManager() = delete;

    // The value of TokenName in the active table. Throws ColorTokenError, whose message
    // lists every known token, for any other name (matched exactly, case and spaces count).
    static QString color(const QString& TokenName);
    // The active theme's name. Put it into the key of any cache of drawings made in
    // token colours.
    static QString theme_name();
    // A new copy of the active table, in table order; the caller may change it freely.
    static ColorTable tokens();
};

// Read-only view of the module's own copy of the token table: COLORS["surface"].
// A missing key throws std::out_of_range, like any read of a missing map key.
struct ColorsView {
    QString operator[](const QString& Name) const;
    bool contains(const QString& Name) const;
    const ColorTable& table() const;
};
inline constexpr ColorsView COLORS{};

// One pair of the contrast contract: the foreground token must keep at least Minimum
// contrast on the background token.
struct ContrastFloor {
    const char* ForegroundToken;
    const char* BackgroundToken;
    double Minimum;
};

// Which foreground stays legible on which background, and by how much (WCAG 2.2 ratios:
// 4.5 body text, 3.0 large text and interface graphics, 2.0 strong edges, 1.25 hairlines).
inline constexpr std::array<ContrastFloor, 73> CONTRACT{{
    {"text", "surface", 4.5},
    {"text", "window", 4.5},
    {"text", "surface_alt", 4.5},
    {"text", "surface_sunken", 4.5},
    {"text", "accent_soft", 4.5},
    {"text", "success_soft", 4.5},
    {"text", "warning_soft", 4.5},
    {"text", "danger_soft", 4.5},
    {"text_muted", "surface", 4.5},
    {"text_muted", "window", 4.5},
    {"text_muted", "surface_alt", 4.5},
    {"text_muted", "nav_rail", 4.5},
    {"text", "chrome", 4.5},
    {"text_muted", "chrome", 4.5},
    {"accent", "chrome", 4.5},
    {"focus_ring", "chrome", 3.0},
    {"on_accent", "accent", 4.5},
    {"on_accent", "accent_hover", 4.5},
    {"on_accent", "hero", 4.5},
    {"on_accent", "danger", 4.5},
    {"on_accent", "success", 4.5},
    {"accent", "surface", 4.5},
    {"accent", "accent_soft", 4.5},
    {"danger", "surface", 4.5},
    {"danger", "danger_soft", 4.5},
    {"success", "surface", 4.5},
    {"success", "success_soft", 4.5},
    {"warning", "surface", 4.5},
    {"warning", "warning_soft", 4.5},
    {"info", "surface", 4.5},
    {"info", "info_soft", 4.5},
    {"text_muted", "page_desk", 4.5},
    {"text", "info_soft", 4.5},
    {"panel_expanded", "surface", 3.0},
    {"panel_collapsed", "surface", 3.0},
    {"panel_expanded", "chrome", 3.0},
    {"panel_collapsed", "chrome", 3.0},
    {"status_not_met", "surface", 4.5},
    {"status_not_met", "status_not_met_soft", 4.5},
    {"nav_dashboard", "nav_rail", 3.0},
    {"nav_dashboard", "nav_dashboard_soft", 3.0},
    {"text", "nav_dashboard_soft", 4.5},
    {"nav_profile", "nav_rail", 3.0},
    {"nav_profile", "nav_profile_soft", 3.0},
    {"text", "nav_profile_soft", 4.5},
    {"nav_call_intake", "nav_rail", 3.0},
    {"nav_call_intake", "nav_call_intake_soft", 3.0},
    {"text", "nav_call_intake_soft", 4.5},
    {"nav_proposal", "nav_rail", 3.0},
    {"nav_proposal", "nav_proposal_soft", 3.0},
    {"text", "nav_proposal_soft", 4.5},
    {"nav_budget", "nav_rail", 3.0},
    {"nav_budget", "nav_budget_soft", 3.0},
    {"text", "nav_budget_soft", 4.5},
    {"nav_funders", "nav_rail", 3.0},
    {"nav_funders", "nav_funders_soft", 3.0},
    {"text", "nav_funders_soft", 4.5},
    {"nav_settings", "nav_rail", 3.0},
    {"nav_settings", "nav_settings_soft", 3.0},
    {"text", "nav_settings_soft", 4.5},
    {"nav_sign_out", "nav_rail", 3.0},
    {"nav_sign_out", "nav_sign_out_soft", 3.0},
    {"text", "nav_sign_out_soft", 4.5},
    {"border", "surface", 1.25},
    {"accent", "surface_sunken", 3.0},
    {"border_strong", "surface", 2.0},
    {"focus_ring", "surface", 3.0},
    {"focus_ring", "window", 3.0},
    {"border_input", "surface", 3.0},
    {"border_input", "window", 3.0},
    {"border_input", "surface_alt", 3.0},
    {"focus_ring_on_accent", "accent", 3.0},
    {"focus_ring_on_accent", "surface", 3.0},
}};

// The colour roles of a screen, in order: "dominant", "secondary", "accent", each with
// its tokens in order.
using ColorRoles = QList<QPair<QString, QStringList>>;
const ColorRoles& COLOR_ROLES();
// Target share of each role among a screen's role-coloured pixels (60/30/10).
const QHash<QString, double>& ROLE_TARGETS();
// Acceptable (lowest, highest) share of each role.
using ShareBounds = QHash<QString, QPair<double, double>>;
const ShareBounds& ROLE_SHARE_BOUNDS();
// Per screen (by its navigation name): the roles whose range differs from ROLE_SHARE_BOUNDS.
const QHash<QString, ShareBounds>& ROLE_SHARE_BOUND_OVERRIDES();

// WCAG 2.2 relative luminance of "#rrggbb" (leading '#' optional, extra digits ignored),
// 0.0 to 1.0. Throws ColorValueError when a channel is not two hexadecimal digits.
double relative_luminance(const QString& HexColor);
// WCAG 2.2 contrast ratio, 1.0 to 21.0, the same in either order. Throws ColorValueError.
double contrast_ratio(const QString& ForegroundHex, const QString& BackgroundHex);
// Contrast of two tokens of the active table; throws ColorTokenError for an unknown name
// (the foreground's when both are unknown).
double token_contrast(const QString& ForegroundToken, const QString& BackgroundToken);
// The failure lines of every CONTRACT pair below its floor in Tokens, in contract order.
QStringList contrast_floor_failures(const ColorTable& Tokens);
// Checks every CONTRACT pair against its floor in Tokens (the active table by default)
// and throws ContrastFloorError listing all broken pairs.
void assert_contrast_floor();
void assert_contrast_floor(const ColorTable& Tokens);

// Share of each role, in COLOR_ROLES order, among the pixels of PixelCounts (colour text ->
// count) whose colour belongs to a role; colours are compared case-insensitively and a
// colour shared by two roles counts for the first. Tokens replaces the active table when
// given and not empty; throws ColorTokenError when it lacks a role token.
QList<QPair<QString, double>> color_role_shares(const QHash<QString, qint64>& PixelCounts,
                                                const std::optional<ColorTable>& Tokens = std::nullopt);
