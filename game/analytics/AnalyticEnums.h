/*
 * Defines the closed vocabularies for events, pages and user properties, with Name as the way from
 * a value to its text. The numbers are written out because they serve as indexes into the name
 * tables. A new value therefore needs the next free number, its text at the same position and a
 * larger table size.
 */
#pragma once
#include <cstdint>
#include <string>

namespace TernGames {

// Value names are sent as event and property names, so the spelling is fixed.
enum class Event_DataType : int32_t {
    device_active = 0, game_start = 1, load_ta_success = 2, enter_game_success = 3, page_show = 4,
    button_click = 5, game_play = 6, game_finish = 7, click_revive = 8, click_revive_success = 9,
    song_load_request = 10, song_load_success = 11, song_load_fail = 12, show_idfa = 13, allow_result = 14,
    ads_shouldshow = 15, ads_request = 16, ads_request_fail = 17, ads_request_success = 18, ads_show = 19,
    ads_show_success = 20, ads_click = 21
};

// AnalyticDataHelper uses these names as keys when it sets user properties. Upper and lower case
// count, as in last_Song_id.
enum class UserProperty : int32_t {
    total_game_time = 0, total_game_play = 1, total_star = 2, diamond = 3, pay_type = 4, total_adv_show = 5,
    total_adi_show = 6, total_pay_num = 7, total_song = 8, last_Song_id = 9, idfa_status = 10, vip_status = 11
};

// Numbers are unique only within one enumeration: 0 is "gt_ad_request" here but "main" in
// Event_DataPage, so a number cast to the wrong type yields a valid but unrelated name.
enum class Event_Type : int32_t {
    gt_ad_request = 0, gt_ad_send = 1, gt_ad_button_show = 2, gt_ad_button_click = 3, gt_ad_show = 4,
    gt_ad_show_end = 5, adv_button_click = 6, adv_show_success = 7, adi_show_success = 8, adi_shouldshow = 9,
    adi_adclick = 10, adv_adclick = 11, gt_open = 12, gt_button_play = 13, gt_button_adunlock = 14,
    gt_button_diamondunlock = 15, btn_main_shop = 16, btn_gameready_taptoplay = 17, gt_start_play = 18,
    gt_revive = 19, btn_revive_adrevive = 20, btn_revive_adrevive_success = 21, btn_revive_coinrevive = 22,
    btn_revive_coinrevive_success = 23, btn_rate = 24, btn_loginreward_receive = 25, star50 = 26,
    btn_main_playmysong = 27, gt_guide = 28, btn_gameready_taptoplay_guide = 29, show_revive_guide = 30,
    gt_revive_guide = 31, show_settlement_guide = 32, get_open_2nd = 33
};

enum class Event_DataPage : int32_t {
    main = 0, shop = 1, setting = 2, pause = 3, prepare = 4, ingame = 5, revive = 6, result = 7, freecar = 8,
    freecolor = 9, rate = 10, insuffcient = 11, recommend = 12, mile = 13, vip = 14
};

// The percentage falls as the number rises, from 50 at 0 to 10 at 4.
enum class Event_AdLTV_OneDay_Top : int32_t {
    AdLTV_OneDay_Top50Percent = 0, AdLTV_OneDay_Top40Percent = 1, AdLTV_OneDay_Top30Percent = 2,
    AdLTV_OneDay_Top20Percent = 3, AdLTV_OneDay_Top10Percent = 4
};

// The value's name; empty for a value outside the enumeration.
std::string Name(Event_DataType v);
// The overload is chosen by the enumeration type; scoped enumerations do not convert to integers,
// so a plain number needs a cast first.
std::string Name(UserProperty v);
std::string Name(Event_Type v);
std::string Name(Event_DataPage v);
std::string Name(Event_AdLTV_OneDay_Top v);

} // namespace TernGames
