#pragma once

#include "services/ai/ai_text_provider.h"

// The local-model provider's private steps that tests drive directly: lengthening a short
// draft, cleaning a rewrite, and the temperature and seed a request is sent with.
class QwenTextProviderProbe {
public:
    static QString extend_to_minimum(QwenTextProvider& Provider, const QString& Text, const QString& SectionName,
                                     const NGOProfile& NgoProfile, const std::optional<GrantCall>& LinkedGrantCall,
                                     const QString& SystemPrompt) {
        return Provider._extend_to_minimum(Text, SectionName, NgoProfile, LinkedGrantCall, SystemPrompt);
    }
    static QString postprocess_rewrite(const QString& RawText) {
        return QwenTextProvider::_postprocess_rewrite(RawText);
    }
    static double resolve_temperature(const std::optional<AIWritingPreferences>& Preferences,
                                      const QString& SectionName, bool IsRegenerate, double Floor = 0.0) {
        return QwenTextProvider::_resolve_temperature(Preferences, SectionName, IsRegenerate, Floor);
    }
    static std::optional<qint64> resolve_seed(const std::optional<AIWritingPreferences>& Preferences,
                                              bool IsRegenerate) {
        return QwenTextProvider::_resolve_seed(Preferences, IsRegenerate);
    }
};
