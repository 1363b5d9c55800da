#pragma once

// The maker's roles by name, for a part's header that only holds them by reference; the
// part's source includes the header of each role it calls.
class MakerBudget;
class MakerDrafting;
class MakerFirstPages;
class MakerImport;
class MakerNavigation;
class MakerPages;
class MakerPanel;
class MakerSaving;
class MakerStatus;
class MakerTemplates;
