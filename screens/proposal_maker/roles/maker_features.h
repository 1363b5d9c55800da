#pragma once

class AnswersFeature;
class BudgetFeature;
class ImportFeature;
class PageLayoutFeature;
class TemplatesFeature;

// The features that arrive later, as the screen holds them now.
class MakerFeatures {
public:
    virtual ~MakerFeatures() = default;
    virtual BudgetFeature& budget() const = 0;
    virtual AnswersFeature& answers() const = 0;
    virtual TemplatesFeature& templates() const = 0;
    virtual ImportFeature& importer() const = 0;
    virtual PageLayoutFeature& layout() const = 0;
};
