/*
 * Keeps the territories and their currencies in one constant array and answers lookups by scanning
 * it from the top, with no index and no changing state. Answers are pointers into that array, so
 * callers must not free them. Row order is part of the behaviour: where several rows fit, the
 * topmost wins, and LocaleService takes its symbol, code and decimals from that row. The array
 * length is fixed by CURRENCY_ROW_COUNT: one row too many does not compile, while a count set too
 * high leaves trailing rows with empty texts, which an empty code would then match.
 */
#include "platform/locale/currency_data.h"

#include <algorithm>

// Territory and currency data after Unicode CLDR and ISO 4217, written out in full so that
// an amount formats the same way in every run of a given build.
constexpr std::array<CurrencyRow, CURRENCY_ROW_COUNT> CURRENCY_ROWS = {{
    {u"AF", u"Afghanistan", u"AFN", u"AFN", 0, u"Afghan Afghani"},
    {u"AL", u"Albania", u"ALL", u"ALL", 0, u"Albanian Lek"},
    {u"DZ", u"Algeria", u"DZD", u"DZD", 2, u"Algerian Dinar"},
    {u"AS", u"American Samoa", u"USD", u"$", 2, u"US Dollar"},
    {u"AD", u"Andorra", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"AO", u"Angola", u"AOA", u"AOA", 2, u"Angolan Kwanza"},
    {u"AI", u"Anguilla", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"AG", u"Antigua & Barbuda", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"AR", u"Argentina", u"ARS", u"ARS", 2, u"Argentine Peso"},
    {u"AM", u"Armenia", u"AMD", u"AMD", 2, u"Armenian Dram"},
    {u"AW", u"Aruba", u"AWG", u"AWG", 2, u"Aruban Florin"},
    {u"AC", u"Ascension Island", u"SHP", u"SHP", 2, u"St. Helena Pound"},
    {u"AU", u"Australia", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"AT", u"Austria", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"AZ", u"Azerbaijan", u"AZN", u"AZN", 2, u"Azerbaijani Manat"},
    {u"BS", u"Bahamas", u"BSD", u"BSD", 2, u"Bahamian Dollar"},
    {u"BH", u"Bahrain", u"BHD", u"BHD", 3, u"Bahraini Dinar"},
    {u"BD", u"Bangladesh", u"BDT", u"BDT", 2, u"Bangladeshi Taka"},
    {u"BB", u"Barbados", u"BBD", u"BBD", 2, u"Barbadian Dollar"},
    {u"BY", u"Belarus", u"BYN", u"BYN", 2, u"Belarusian Ruble"},
    {u"BE", u"Belgium", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"BZ", u"Belize", u"BZD", u"BZD", 2, u"Belize Dollar"},
    {u"BJ", u"Benin", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"BM", u"Bermuda", u"BMD", u"BMD", 2, u"Bermudan Dollar"},
    {u"BT", u"Bhutan", u"BTN", u"BTN", 2, u"Bhutanese Ngultrum"},
    {u"BT", u"Bhutan", u"INR", u"\u20b9", 2, u"Indian Rupee"},
    {u"BO", u"Bolivia", u"BOB", u"BOB", 2, u"Bolivian Boliviano"},
    {u"BA", u"Bosnia & Herzegovina", u"BAM", u"BAM", 2, u"Bosnia-Herzegovina Convertible Mark"},
    {u"BW", u"Botswana", u"BWP", u"BWP", 2, u"Botswanan Pula"},
    {u"BV", u"Bouvet Island", u"NOK", u"NOK", 2, u"Norwegian Krone"},
    {u"BR", u"Brazil", u"BRL", u"R$", 2, u"Brazilian Real"},
    {u"IO", u"British Indian Ocean Territory", u"USD", u"$", 2, u"US Dollar"},
    {u"VG", u"British Virgin Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"BN", u"Brunei", u"BND", u"BND", 2, u"Brunei Dollar"},
    {u"BG", u"Bulgaria", u"BGN", u"BGN", 2, u"Bulgarian Lev"},
    {u"BF", u"Burkina Faso", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"BI", u"Burundi", u"BIF", u"BIF", 0, u"Burundian Franc"},
    {u"KH", u"Cambodia", u"KHR", u"KHR", 2, u"Cambodian Riel"},
    {u"CM", u"Cameroon", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"CA", u"Canada", u"CAD", u"CA$", 2, u"Canadian Dollar"},
    {u"IC", u"Canary Islands", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"CV", u"Cape Verde", u"CVE", u"CVE", 2, u"Cape Verdean Escudo"},
    {u"BQ", u"Caribbean Netherlands", u"USD", u"$", 2, u"US Dollar"},
    {u"KY", u"Cayman Islands", u"KYD", u"KYD", 2, u"Cayman Islands Dollar"},
    {u"CF", u"Central African Republic", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"EA", u"Ceuta & Melilla", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"TD", u"Chad", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"CL", u"Chile", u"CLP", u"CLP", 0, u"Chilean Peso"},
    {u"CN", u"China", u"CNY", u"CN\u00a5", 2, u"Chinese Yuan"},
    {u"CX", u"Christmas Island", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"CC", u"Cocos (Keeling) Islands", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"CO", u"Colombia", u"COP", u"COP", 2, u"Colombian Peso"},
    {u"KM", u"Comoros", u"KMF", u"KMF", 0, u"Comorian Franc"},
    {u"CG", u"Congo - Brazzaville", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"CD", u"Congo - Kinshasa", u"CDF", u"CDF", 2, u"Congolese Franc"},
    {u"CK", u"Cook Islands", u"NZD", u"NZ$", 2, u"New Zealand Dollar"},
    {u"CR", u"Costa Rica", u"CRC", u"CRC", 2, u"Costa Rican Col\u00f3n"},
    {u"HR", u"Croatia", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"CU", u"Cuba", u"CUP", u"CUP", 2, u"Cuban Peso"},
    {u"CW", u"Cura\u00e7ao", u"XCG", u"Cg.", 2, u"Caribbean guilder"},
    {u"CY", u"Cyprus", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"CZ", u"Czechia", u"CZK", u"CZK", 2, u"Czech Koruna"},
    {u"CI", u"C\u00f4te d\u2019Ivoire", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"DK", u"Denmark", u"DKK", u"DKK", 2, u"Danish Krone"},
    {u"DG", u"Diego Garcia", u"USD", u"$", 2, u"US Dollar"},
    {u"DJ", u"Djibouti", u"DJF", u"DJF", 0, u"Djiboutian Franc"},
    {u"DM", u"Dominica", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"DO", u"Dominican Republic", u"DOP", u"DOP", 2, u"Dominican Peso"},
    {u"EC", u"Ecuador", u"USD", u"$", 2, u"US Dollar"},
    {u"EG", u"Egypt", u"EGP", u"EGP", 2, u"Egyptian Pound"},
    {u"SV", u"El Salvador", u"USD", u"$", 2, u"US Dollar"},
    {u"GQ", u"Equatorial Guinea", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"ER", u"Eritrea", u"ERN", u"ERN", 2, u"Eritrean Nakfa"},
    {u"EE", u"Estonia", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"SZ", u"Eswatini", u"SZL", u"SZL", 2, u"Swazi Lilangeni"},
    {u"ET", u"Ethiopia", u"ETB", u"ETB", 2, u"Ethiopian Birr"},
    {u"EU", u"European Union", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"FK", u"Falkland Islands", u"FKP", u"FKP", 2, u"Falkland Islands Pound"},
    {u"FO", u"Faroe Islands", u"DKK", u"DKK", 2, u"Danish Krone"},
    {u"FJ", u"Fiji", u"FJD", u"FJD", 2, u"Fijian Dollar"},
    {u"FI", u"Finland", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"FR", u"France", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"GF", u"French Guiana", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"PF", u"French Polynesia", u"XPF", u"CFPF", 0, u"CFP Franc"},
    {u"TF", u"French Southern Territories", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"GA", u"Gabon", u"XAF", u"FCFA", 0, u"Central African CFA Franc"},
    {u"GM", u"Gambia", u"GMD", u"GMD", 2, u"Gambian Dalasi"},
    {u"GE", u"Georgia", u"GEL", u"GEL", 2, u"Georgian Lari"},
    {u"DE", u"Germany", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"GH", u"Ghana", u"GHS", u"GHS", 2, u"Ghanaian Cedi"},
    {u"GI", u"Gibraltar", u"GIP", u"GIP", 2, u"Gibraltar Pound"},
    {u"GR", u"Greece", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"GL", u"Greenland", u"DKK", u"DKK", 2, u"Danish Krone"},
    {u"GD", u"Grenada", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"GP", u"Guadeloupe", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"GU", u"Guam", u"USD", u"$", 2, u"US Dollar"},
    {u"GT", u"Guatemala", u"GTQ", u"GTQ", 2, u"Guatemalan Quetzal"},
    {u"GG", u"Guernsey", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"GN", u"Guinea", u"GNF", u"GNF", 0, u"Guinean Franc"},
    {u"GW", u"Guinea-Bissau", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"GY", u"Guyana", u"GYD", u"GYD", 2, u"Guyanaese Dollar"},
    {u"HT", u"Haiti", u"HTG", u"HTG", 2, u"Haitian Gourde"},
    {u"HT", u"Haiti", u"USD", u"$", 2, u"US Dollar"},
    {u"HM", u"Heard & McDonald Islands", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"HN", u"Honduras", u"HNL", u"HNL", 2, u"Honduran Lempira"},
    {u"HK", u"Hong Kong SAR China", u"HKD", u"HK$", 2, u"Hong Kong Dollar"},
    {u"HU", u"Hungary", u"HUF", u"HUF", 2, u"Hungarian Forint"},
    {u"IS", u"Iceland", u"ISK", u"ISK", 0, u"Icelandic Kr\u00f3na"},
    {u"IN", u"India", u"INR", u"\u20b9", 2, u"Indian Rupee"},
    {u"ID", u"Indonesia", u"IDR", u"IDR", 2, u"Indonesian Rupiah"},
    {u"IR", u"Iran", u"IRR", u"IRR", 0, u"Iranian Rial"},
    {u"IQ", u"Iraq", u"IQD", u"IQD", 3, u"Iraqi Dinar"},
    {u"IE", u"Ireland", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"IM", u"Isle of Man", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"IL", u"Israel", u"ILS", u"\u20aa", 2, u"Israeli New Shekel"},
    {u"IT", u"Italy", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"JM", u"Jamaica", u"JMD", u"JMD", 2, u"Jamaican Dollar"},
    {u"JP", u"Japan", u"JPY", u"\u00a5", 0, u"Japanese Yen"},
    {u"JE", u"Jersey", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"JO", u"Jordan", u"JOD", u"JOD", 3, u"Jordanian Dinar"},
    {u"KZ", u"Kazakhstan", u"KZT", u"KZT", 2, u"Kazakhstani Tenge"},
    {u"KE", u"Kenya", u"KES", u"KES", 2, u"Kenyan Shilling"},
    {u"KI", u"Kiribati", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"XK", u"Kosovo", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"KW", u"Kuwait", u"KWD", u"KWD", 3, u"Kuwaiti Dinar"},
    {u"KG", u"Kyrgyzstan", u"KGS", u"KGS", 2, u"Kyrgystani Som"},
    {u"LA", u"Laos", u"LAK", u"LAK", 0, u"Laotian Kip"},
    {u"LV", u"Latvia", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"LB", u"Lebanon", u"LBP", u"LBP", 0, u"Lebanese Pound"},
    {u"LS", u"Lesotho", u"LSL", u"LSL", 2, u"Lesotho Loti"},
    {u"LS", u"Lesotho", u"ZAR", u"ZAR", 2, u"South African Rand"},
    {u"LR", u"Liberia", u"LRD", u"LRD", 2, u"Liberian Dollar"},
    {u"LY", u"Libya", u"LYD", u"LYD", 3, u"Libyan Dinar"},
    {u"LI", u"Liechtenstein", u"CHF", u"CHF", 2, u"Swiss Franc"},
    {u"LT", u"Lithuania", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"LU", u"Luxembourg", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MO", u"Macao SAR China", u"MOP", u"MOP", 2, u"Macanese Pataca"},
    {u"MG", u"Madagascar", u"MGA", u"MGA", 0, u"Malagasy Ariary"},
    {u"MW", u"Malawi", u"MWK", u"MWK", 2, u"Malawian Kwacha"},
    {u"MY", u"Malaysia", u"MYR", u"MYR", 2, u"Malaysian Ringgit"},
    {u"MV", u"Maldives", u"MVR", u"MVR", 2, u"Maldivian Rufiyaa"},
    {u"ML", u"Mali", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"MT", u"Malta", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MH", u"Marshall Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"MQ", u"Martinique", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MR", u"Mauritania", u"MRU", u"MRU", 2, u"Mauritanian Ouguiya"},
    {u"MU", u"Mauritius", u"MUR", u"MUR", 2, u"Mauritian Rupee"},
    {u"YT", u"Mayotte", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MX", u"Mexico", u"MXN", u"MX$", 2, u"Mexican Peso"},
    {u"FM", u"Micronesia", u"USD", u"$", 2, u"US Dollar"},
    {u"MD", u"Moldova", u"MDL", u"MDL", 2, u"Moldovan Leu"},
    {u"MC", u"Monaco", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MN", u"Mongolia", u"MNT", u"MNT", 2, u"Mongolian Tugrik"},
    {u"ME", u"Montenegro", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"MS", u"Montserrat", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"MA", u"Morocco", u"MAD", u"MAD", 2, u"Moroccan Dirham"},
    {u"MZ", u"Mozambique", u"MZN", u"MZN", 2, u"Mozambican Metical"},
    {u"MM", u"Myanmar (Burma)", u"MMK", u"MMK", 0, u"Myanmar Kyat"},
    {u"NA", u"Namibia", u"NAD", u"NAD", 2, u"Namibian Dollar"},
    {u"NA", u"Namibia", u"ZAR", u"ZAR", 2, u"South African Rand"},
    {u"NR", u"Nauru", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"NP", u"Nepal", u"NPR", u"NPR", 2, u"Nepalese Rupee"},
    {u"NL", u"Netherlands", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"NC", u"New Caledonia", u"XPF", u"CFPF", 0, u"CFP Franc"},
    {u"NZ", u"New Zealand", u"NZD", u"NZ$", 2, u"New Zealand Dollar"},
    {u"NI", u"Nicaragua", u"NIO", u"NIO", 2, u"Nicaraguan C\u00f3rdoba"},
    {u"NE", u"Niger", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"NG", u"Nigeria", u"NGN", u"\u20A6", 2, u"Nigerian Naira"},
    {u"NU", u"Niue", u"NZD", u"NZ$", 2, u"New Zealand Dollar"},
    {u"NF", u"Norfolk Island", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"KP", u"North Korea", u"KPW", u"KPW", 0, u"North Korean Won"},
    {u"MK", u"North Macedonia", u"MKD", u"MKD", 2, u"Macedonian Denar"},
    {u"MP", u"Northern Mariana Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"NO", u"Norway", u"NOK", u"NOK", 2, u"Norwegian Krone"},
    {u"OM", u"Oman", u"OMR", u"OMR", 3, u"Omani Rial"},
    {u"PK", u"Pakistan", u"PKR", u"PKR", 2, u"Pakistani Rupee"},
    {u"PW", u"Palau", u"USD", u"$", 2, u"US Dollar"},
    {u"PS", u"Palestinian Territories", u"ILS", u"\u20aa", 2, u"Israeli New Shekel"},
    {u"PS", u"Palestinian Territories", u"JOD", u"JOD", 3, u"Jordanian Dinar"},
    {u"PA", u"Panama", u"PAB", u"PAB", 2, u"Panamanian Balboa"},
    {u"PA", u"Panama", u"USD", u"$", 2, u"US Dollar"},
    {u"PG", u"Papua New Guinea", u"PGK", u"PGK", 2, u"Papua New Guinean Kina"},
    {u"PY", u"Paraguay", u"PYG", u"PYG", 0, u"Paraguayan Guarani"},
    {u"PE", u"Peru", u"PEN", u"PEN", 2, u"Peruvian Sol"},
    {u"PH", u"Philippines", u"PHP", u"\u20b1", 2, u"Philippine Peso"},
    {u"PN", u"Pitcairn Islands", u"NZD", u"NZ$", 2, u"New Zealand Dollar"},
    {u"PL", u"Poland", u"PLN", u"PLN", 2, u"Polish Zloty"},
    {u"PT", u"Portugal", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"PR", u"Puerto Rico", u"USD", u"$", 2, u"US Dollar"},
    {u"QA", u"Qatar", u"QAR", u"QAR", 2, u"Qatari Riyal"},
    {u"RO", u"Romania", u"RON", u"RON", 2, u"Romanian Leu"},
    {u"RU", u"Russia", u"RUB", u"RUB", 2, u"Russian Ruble"},
    {u"RW", u"Rwanda", u"RWF", u"RWF", 0, u"Rwandan Franc"},
    {u"RE", u"R\u00e9union", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"WS", u"Samoa", u"WST", u"WST", 2, u"Samoan Tala"},
    {u"SM", u"San Marino", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"SA", u"Saudi Arabia", u"SAR", u"SAR", 2, u"Saudi Riyal"},
    {u"SN", u"Senegal", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"RS", u"Serbia", u"RSD", u"RSD", 0, u"Serbian Dinar"},
    {u"SC", u"Seychelles", u"SCR", u"SCR", 2, u"Seychellois Rupee"},
    {u"SL", u"Sierra Leone", u"SLE", u"SLE", 2, u"Sierra Leonean Leone"},
    {u"SG", u"Singapore", u"SGD", u"SGD", 2, u"Singapore Dollar"},
    {u"SX", u"Sint Maarten", u"XCG", u"Cg.", 2, u"Caribbean guilder"},
    {u"SK", u"Slovakia", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"SI", u"Slovenia", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"SB", u"Solomon Islands", u"SBD", u"SBD", 2, u"Solomon Islands Dollar"},
    {u"SO", u"Somalia", u"SOS", u"SOS", 0, u"Somali Shilling"},
    {u"ZA", u"South Africa", u"ZAR", u"ZAR", 2, u"South African Rand"},
    {u"GS", u"South Georgia & South Sandwich Islands", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"KR", u"South Korea", u"KRW", u"\u20a9", 0, u"South Korean Won"},
    {u"SS", u"South Sudan", u"SSP", u"SSP", 2, u"South Sudanese Pound"},
    {u"ES", u"Spain", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"LK", u"Sri Lanka", u"LKR", u"LKR", 2, u"Sri Lankan Rupee"},
    {u"BL", u"St. Barth\u00e9lemy", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"SH", u"St. Helena", u"SHP", u"SHP", 2, u"St. Helena Pound"},
    {u"KN", u"St. Kitts & Nevis", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"LC", u"St. Lucia", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"MF", u"St. Martin", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"PM", u"St. Pierre & Miquelon", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"VC", u"St. Vincent & Grenadines", u"XCD", u"EC$", 2, u"East Caribbean Dollar"},
    {u"SD", u"Sudan", u"SDG", u"SDG", 2, u"Sudanese Pound"},
    {u"SR", u"Suriname", u"SRD", u"SRD", 2, u"Surinamese Dollar"},
    {u"SJ", u"Svalbard & Jan Mayen", u"NOK", u"NOK", 2, u"Norwegian Krone"},
    {u"SE", u"Sweden", u"SEK", u"SEK", 2, u"Swedish Krona"},
    {u"CH", u"Switzerland", u"CHF", u"CHF", 2, u"Swiss Franc"},
    {u"SY", u"Syria", u"SYP", u"SYP", 0, u"Syrian Pound"},
    {u"ST", u"S\u00e3o Tom\u00e9 & Pr\u00edncipe", u"STN", u"STN", 2, u"S\u00e3o Tom\u00e9 & Pr\u00edncipe Dobra"},
    {u"TW", u"Taiwan", u"TWD", u"NT$", 2, u"New Taiwan Dollar"},
    {u"TJ", u"Tajikistan", u"TJS", u"TJS", 2, u"Tajikistani Somoni"},
    {u"TZ", u"Tanzania", u"TZS", u"TZS", 2, u"Tanzanian Shilling"},
    {u"TH", u"Thailand", u"THB", u"THB", 2, u"Thai Baht"},
    {u"TL", u"Timor-Leste", u"USD", u"$", 2, u"US Dollar"},
    {u"TG", u"Togo", u"XOF", u"F CFA", 0, u"West African CFA Franc"},
    {u"TK", u"Tokelau", u"NZD", u"NZ$", 2, u"New Zealand Dollar"},
    {u"TO", u"Tonga", u"TOP", u"TOP", 2, u"Tongan Pa'anga"},
    {u"TT", u"Trinidad & Tobago", u"TTD", u"TTD", 2, u"Trinidad & Tobago Dollar"},
    {u"TA", u"Tristan da Cunha", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"TN", u"Tunisia", u"TND", u"TND", 3, u"Tunisian Dinar"},
    {u"TM", u"Turkmenistan", u"TMT", u"TMT", 2, u"Turkmenistani Manat"},
    {u"TC", u"Turks & Caicos Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"TV", u"Tuvalu", u"AUD", u"A$", 2, u"Australian Dollar"},
    {u"TR", u"T\u00fcrkiye", u"TRY", u"TRY", 2, u"Turkish Lira"},
    {u"UM", u"U.S. Outlying Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"VI", u"U.S. Virgin Islands", u"USD", u"$", 2, u"US Dollar"},
    {u"UG", u"Uganda", u"UGX", u"UGX", 0, u"Ugandan Shilling"},
    {u"UA", u"Ukraine", u"UAH", u"UAH", 2, u"Ukrainian Hryvnia"},
    {u"AE", u"United Arab Emirates", u"AED", u"AED", 2, u"United Arab Emirates Dirham"},
    {u"GB", u"United Kingdom", u"GBP", u"\u00a3", 2, u"British Pound"},
    {u"US", u"United States", u"USD", u"$", 2, u"US Dollar"},
    {u"UY", u"Uruguay", u"UYU", u"UYU", 2, u"Uruguayan Peso"},
    {u"UZ", u"Uzbekistan", u"UZS", u"UZS", 2, u"Uzbekistani Som"},
    {u"VU", u"Vanuatu", u"VUV", u"VUV", 0, u"Vanuatu Vatu"},
    {u"VA", u"Vatican City", u"EUR", u"\u20ac", 2, u"Euro"},
    {u"VE", u"Venezuela", u"VES", u"VES", 2, u"Venezuelan Bol\u00edvar"},
    {u"VN", u"Vietnam", u"VND", u"\u20ab", 0, u"Vietnamese Dong"},
    {u"WF", u"Wallis & Futuna", u"XPF", u"CFPF", 0, u"CFP Franc"},
    {u"EH", u"Western Sahara", u"MAD", u"MAD", 2, u"Moroccan Dirham"},
    {u"YE", u"Yemen", u"YER", u"YER", 0, u"Yemeni Rial"},
    {u"ZM", u"Zambia", u"ZMW", u"ZMW", 2, u"Zambian Kwacha"},
    {u"ZW", u"Zimbabwe", u"USD", u"$", 2, u"US Dollar"},
    {u"ZW", u"Zimbabwe", u"ZWG", u"ZWG", 2, u"Zimbabwean Gold"},
    {u"AX", u"\u00c5land Islands", u"EUR", u"\u20ac", 2, u"Euro"},
}};

namespace {

// Codes are a few ASCII letters: an inline comparison keeps the scans cheap.
inline bool same_code(QStringView Field, QStringView Code) {
    // The size test must come first: std::equal with three iterators reads as many characters from
    // Code as Field has, so a shorter Code would be read past its end. With "USD" against "US" the
    // sizes 3 and 2 differ and nothing is read. Characters are compared as they are, so "usd" does
    // not equal "USD". Two empty views would count as equal; an empty code finds nothing only
    // because each row in the table has both codes filled in.
    return Field.size() == Code.size() && std::equal(Field.begin(), Field.end(), Code.begin());
}

}  // namespace

// Name and currency code together tell apart the rows of a territory with two currencies: Bhutan
// gives "Bhutan [BTN]" and "Bhutan [INR]". No two rows share both, so each label is unique as long
// as that holds for the table. A name may carry round brackets of its own, as in "Myanmar (Burma)
// [MMK]", so code that takes a label apart has to look for the square ones. The result owns its
// text and does not point into the table.
QString dropdown_label(const CurrencyRow& Row) {
    return Row.TerritoryName.toString() + QStringLiteral(" [") + Row.CurrencyCode.toString() + QLatin1Char(']');
}

// Needs the pair because neither code alone picks out a row: PS is listed with ILS and JOD, and
// JOD is also listed for Jordan. find_row(u"PS", u"JOD") reaches the second PS row with 3
// decimals, where a search by territory alone stops at ILS with 2. Two codes that are each listed
// but not together, such as FR with USD, give nullptr. The US/USD row has to stay in the table:
// currency_row_of() falls back on it last and dereferences the answer without a test.
const CurrencyRow* find_row(QStringView TerritoryCode, QStringView CurrencyCode) {
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        // The territory is tested first, and && then skips the currency comparison for the rows of
        // other territories. Since a pair is listed once at most, the first hit is also the only
        // one.
        if (same_code(Row.TerritoryCode, TerritoryCode) && same_code(Row.CurrencyCode, CurrencyCode)) {
            // Row is a reference, so this is the address of the element in CURRENCY_ROWS. Were the
            // loop to take its rows by value, the pointer would name a local copy that is gone on
            // return.
            return &Row;
        }
    }
    // An ordinary answer that callers must test for: set_currency() and choose_region() then
    // return without saving or signalling, and currency_row_of() goes on to search by currency
    // alone.
    return nullptr;
}

// For a territory with two currencies the table order decides, and there the currency code that
// sorts first comes first: PA gives PAB rather than USD, LS gives LSL rather than ZAR, and ZW
// gives USD rather than ZWG. apply_detected_territory() stores the currency and decimals of this
// row as settings, so moving rows about changes what a newly detected region starts with. The
// second currency can be reached only through find_row() with both codes.
const CurrencyRow* find_row_by_territory(QStringView TerritoryCode) {
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        if (same_code(Row.TerritoryCode, TerritoryCode)) {
            return &Row;
        }
    }
    // Reached for an unlisted code, and also for a listed one in lower case such as "in".
    // apply_detected_territory() then answers false and leaves the settings alone.
    return nullptr;
}

// Tries two spellings of each row before moving to the next: the full name, then the part ahead of
// a bracket. " south korea " is trimmed and matches "South Korea" whatever its case. Case is the
// only difference forgiven: "Curacao" without the cedilla finds nothing, nor does the Ivory
// Coast's name typed with a straight apostrophe, since the table has the curly one. A territory
// with two rows gives the first, so "panama" answers the PAB row.
const CurrencyRow* find_row_by_territory_name(QStringView Name) {
    const QStringView Wanted = Name.trimmed();
    // Catches both an empty name and one of blanks only, as the test comes after trimming. No
    // listed name or first part is empty, so a scan would end in nullptr as well; this merely
    // spares it.
    if (Wanted.isEmpty()) {
        return nullptr;
    }
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        // A copy of the view, not of the text: it can be shortened further down while the row in
        // the constant table keeps its full name.
        QStringView Listed = Row.TerritoryName;
        if (Listed.compare(Wanted, Qt::CaseInsensitive) == 0) {
            return &Row;
        }
        // Two names have such a bracket. In "Myanmar (Burma)" it is found at 7, leaving "Myanmar";
        // in "Cocos (Keeling) Islands" at 5, leaving "Cocos", so the word after the bracket is
        // dropped too and "Cocos Islands" is not found. The space belongs to the search text
        // because otherwise it would stay at the end of the first part and spoil the comparison.
        // indexOf() gives -1 when there is no bracket, which first() must not be handed, and a 0
        // would leave an empty name.
        if (const qsizetype Bracket = Listed.indexOf(u" ("); Bracket > 0) {
            Listed = Listed.first(Bracket);
            if (Listed.compare(Wanted, Qt::CaseInsensitive) == 0) {
                // A shortened name wins over a full name further down the table. That is harmless
                // while no other territory is called just "Cocos" or "Myanmar"; check this when
                // adding a name with a bracket.
                return &Row;
            }
        }
    }
    // The bracketed part on its own is not a name here, so "Burma" ends up at this line.
    return nullptr;
}

// The row found stands for the currency, not for a place: USD answers American Samoa, EUR Andorra
// and GBP Guernsey, as the first users in name order. Only the code, symbol, decimals and currency
// name should be read from it. This works because rows that share a currency code agree in those
// fields, as both JOD rows have 3 decimals; an edit to one of them has to be made to the others,
// or amounts would be formatted after whichever row comes first.
const CurrencyRow* find_row_by_currency(QStringView CurrencyCode) {
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        if (same_code(Row.CurrencyCode, CurrencyCode)) {
            return &Row;
        }
    }
    // format_money() trims and upper-cases its code before asking, so there this means the
    // currency is not listed; it then writes the code itself before the number, with two decimals
    // unless the amount is whole. currency_row_of() falls back to the US/USD row instead.
    return nullptr;
}
