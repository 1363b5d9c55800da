/*
 * Holds a table of states with their districts and a separate set of flagged districts, and
 * answers lookups in both by exact name. Each accessor builds its container inside a
 * function-local static on the first call and then hands out a reference to that one object, so no
 * order of calls is needed between them. The state list is derived from the table, so it follows
 * any change there. The flagged set is written out by hand and has to be kept in step with the
 * table's spelling.
 */
#include "screens/ngo_profile/geography_data.h"

#include <algorithm>

namespace {

// Decodes each literal as UTF-8 and keeps the order given. The braces at the call sites can then
// hold plain string literals, and a name with non-ASCII letters would also come out right.
QStringList names(std::initializer_list<const char*> Items) {
    QStringList Names;
    for (const char* Item : Items) {
        Names.append(QString::fromUtf8(Item));
    }
    return Names;
}

}  // namespace

// A list of pairs rather than a map, because the written order of states and districts is part of
// the result and a QMap would sort the states. The static is built once, on the first call, and
// lives until the program ends, so callers may keep the reference.
const QList<std::pair<QString, QStringList>>& STATE_DISTRICTS() {
    static const QList<std::pair<QString, QStringList>> Table = {
        {"Odisha", names({"Koraput", "Rayagada", "Kandhamal", "Ganjam", "Khordha", "Mayurbhanj", "Sundargarh",
                          "Nabarangpur", "Malkangiri", "Bolangir"})},
        {"Maharashtra", names({"Mumbai", "Pune", "Nagpur", "Nashik", "Gadchiroli", "Amravati", "Osmanabad", "Yavatmal",
                               "Nandurbar", "Aurangabad"})},
        {"Karnataka", names({"Bengaluru Urban", "Mysuru", "Raichur", "Kalaburagi", "Yadgir", "Bidar", "Koppal",
                             "Ballari", "Belagavi", "Chamarajanagar"})},
        {"Bihar", names({"Patna", "Gaya", "Muzaffarpur", "Purnia", "Araria", "Sitamarhi", "Katihar", "Kishanganj",
                         "Nawada", "Sheikhpura"})},
        {"Uttar Pradesh", names({"Lucknow", "Varanasi", "Chitrakoot", "Bahraich", "Balrampur", "Shrawasti",
                                 "Siddharthnagar", "Sonbhadra", "Fatehpur", "Chandauli"})},
        {"West Bengal", names({"Kolkata", "Darjeeling", "Purulia", "Malda", "Uttar Dinajpur", "Murshidabad", "Birbhum",
                               "Jhargram", "Alipurduar", "Cooch Behar"})},
        {"Tamil Nadu", names({"Chennai", "Coimbatore", "Madurai", "Ramanathapuram", "Virudhunagar", "Nagapattinam",
                              "Perambalur", "Salem", "Dindigul", "Tirunelveli"})},
        {"Rajasthan", names({"Jaipur", "Jodhpur", "Udaipur", "Dholpur", "Sirohi", "Karauli", "Jaisalmer", "Barmer",
                             "Baran", "Banswara"})},
        {"Gujarat", names({"Ahmedabad", "Surat", "Vadodara", "Dahod", "Narmada", "Banaskantha", "Panchmahal", "Kachchh",
                           "Dang", "Tapi"})},
        {"Madhya Pradesh", names({"Bhopal", "Indore", "Sheopur", "Barwani", "Alirajpur", "Singrauli", "Chhatarpur",
                                  "Damoh", "Panna", "Rewa"})},
        {"Jharkhand", names({"Ranchi", "Dumka", "Sahibganj", "Pakur", "Garhwa", "West Singhbhum", "Giridih", "Chatra",
                             "Gumla", "Palamu"})},
        {"Chhattisgarh", names({"Raipur", "Bastar", "Sukma", "Bijapur", "Dantewada", "Narayanpur", "Kondagaon",
                                "Rajnandgaon", "Korba", "Surguja"})},
        {"Assam", names({"Guwahati", "Dhubri", "Barpeta", "Darrang", "Baksa", "Karbi Anglong", "Dima Hasao", "Goalpara",
                         "Bongaigaon", "Hailakandi"})},
        {"Kerala", names({"Thiruvananthapuram", "Kochi", "Wayanad", "Idukki", "Palakkad", "Kannur", "Kollam",
                          "Kottayam", "Malappuram", "Kasaragod"})},
        {"Andhra Pradesh", names({"Visakhapatnam", "Vijayawada", "Alluri Sitharama Raju", "Anantapur", "YSR Kadapa",
                                  "Srikakulam", "Vizianagaram", "Guntur", "Chittoor", "Prakasam"})},
        {"Telangana", names({"Hyderabad", "Bhadradri Kothagudem", "Asifabad", "Warangal", "Adilabad", "Nirmal",
                             "Mahabubnagar", "Nalgonda", "Jayashankar", "Vikarabad"})},
    };
    return Table;
}

// Walks the table until a name is equal. "Odisha" gives its ten districts from Koraput to
// Bolangir, while "odisha" or a half-typed "Odish" matches nothing. A linear search is enough for
// sixteen entries. The result is a QStringList by value, which shares its data with the table
// until someone changes it.
QStringList districts_of_state(const QString& StateName) {
    for (const auto& [State, Districts] : STATE_DISTRICTS()) {
        if (State == StateName) {
            return Districts;
        }
    }
    return {};
}

// Taken from the table once, so a state added there appears here without a second edit.
const QStringList& ALL_STATES() {
    static const QStringList States = [] {
        QStringList Sorted;
        for (const auto& Entry : STATE_DISTRICTS()) {
            Sorted.append(Entry.first);
        }
        // QString's own comparison goes by character code, not by the user's locale, so the order
        // is the same on every machine: "Andhra Pradesh" comes first and "West Bengal" last.
        std::sort(Sorted.begin(), Sorted.end());
        return Sorted;
    }();
    return States;
}

// Names are stored without their state, so a district name must stay unique across the table for
// the answer to be clear. Nothing checks the spelling against STATE_DISTRICTS: an entry spelled
// differently there would not be found when the user picks the table's version.
const QSet<QString>& ASPIRATIONAL_DISTRICTS() {
    static const QSet<QString> Districts = [] {
        const QStringList Listed = names({
            "Koraput",
            "Rayagada",
            "Kandhamal",
            "Nabarangpur",
            "Malkangiri",
            "Bolangir",  // Odisha
            "Gadchiroli",
            "Osmanabad",
            "Yavatmal",
            "Nandurbar",  // Maharashtra
            "Raichur",
            "Yadgir",
            "Bidar",
            "Koppal",
            "Chamarajanagar",  // Karnataka
            "Araria",
            "Katihar",
            "Kishanganj",
            "Nawada",
            "Sheikhpura",  // Bihar
            "Chitrakoot",
            "Bahraich",
            "Balrampur",
            "Shrawasti",
            "Siddharthnagar",
            "Sonbhadra",
            "Fatehpur",
            "Chandauli",  // Uttar Pradesh
            "Purulia",
            "Malda",
            "Uttar Dinajpur",
            "Jhargram",
            "Alipurduar",  // West Bengal
            "Ramanathapuram",
            "Virudhunagar",
            "Nagapattinam",
            "Perambalur",  // Tamil Nadu
            "Dholpur",
            "Sirohi",
            "Karauli",
            "Jaisalmer",
            "Baran",
            "Banswara",  // Rajasthan
            "Dahod",
            "Narmada",  // Gujarat
            "Sheopur",
            "Barwani",
            "Alirajpur",
            "Singrauli",
            "Chhatarpur",
            "Damoh",
            "Panna",
            "Rewa",  // Madhya Pradesh
            "Dumka",
            "Sahibganj",
            "Pakur",
            "Garhwa",
            "West Singhbhum",
            "Giridih",
            "Chatra",
            "Gumla",
            "Palamu",  // Jharkhand
            "Bastar",
            "Sukma",
            "Bijapur",
            "Dantewada",
            "Narayanpur",
            "Kondagaon",
            "Rajnandgaon",
            "Korba",
            "Surguja",  // Chhattisgarh
            "Dhubri",
            "Barpeta",
            "Darrang",
            "Baksa",
            "Karbi Anglong",
            "Dima Hasao",
            "Goalpara",
            "Bongaigaon",
            "Hailakandi",  // Assam
            "Wayanad",     // Kerala
            "Visakhapatnam",
            "Alluri Sitharama Raju",  // Andhra Pradesh
            "Bhadradri Kothagudem",
            "Asifabad",
            "Nirmal",
            "Jayashankar",
            "Vikarabad",  // Telangana
        });
        // Going through a list first lets the names be written in groups by state; the set then
        // drops that order and would merge a name listed twice.
        return QSet<QString>(Listed.begin(), Listed.end());
    }();
    return Districts;
}

// One hash lookup: "Wayanad" is found, "Kochi" is not, and "wayanad" is not either.
bool is_aspirational_district(const QString& DistrictName) {
    return ASPIRATIONAL_DISTRICTS().contains(DistrictName);
}
