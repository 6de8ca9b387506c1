#pragma once
// For tests of the services' text under a GBK locale, as on a Chinese Windows; their binary
// links gbk_locale_main.cpp, which runs every test in that locale.

// Every Chinese character whose GBK form ends in the byte 0x5C, a backslash in ASCII.
inline constexpr char16_t kBackslashTrailCharacters[] =
    u"乗俓僜刓匼哱嘰圽塡奬媆孿峔嶾廫怽慭抃揬擻昞朶梊榎橽歕沑淺漒瀄焅燶猏玕琝璡甛痋癨盶"
    u"瞈砛碶礬禱穃竆筡篭籠糪絓綷縗繺羂耚肻腬臷芢荺萛蒤蔦薥蘚蚛蝄蟎衆裓襖覾診誠謀譢豛賊"
    u"赲踈躙輁轡運郳醆鈂鉢鋅錦鎈鏫鑌閈闬隲靄韁頫颸餦馶騖骪鬨鮘鯸鱘鳿鵟鶿鸤黒齖";
