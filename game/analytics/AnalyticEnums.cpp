/*
 * Turns enumeration values into the texts that are sent. Each Name overload holds a table in the
 * order of its enumeration and leaves the lookup to Pick, so a value's number is its position in
 * the table. Reordering one side without the other sends wrong names without any error.
 */
#include "game/analytics/AnalyticEnums.h"

#include <array>
#include <iterator>

namespace TernGames {

namespace {
// N comes from the table, so the range check follows its size: in the user property table 8 gives
// "total_song", while 12 or -1 gives an empty text.
template <class E, size_t N> std::string Pick(E v, const std::array<const char*, N>& names) {
    const auto i = static_cast<int32_t>(v);
    return i >= 0 && static_cast<size_t>(i) < N ? names[static_cast<size_t>(i)] : std::string();
}
} // namespace

std::string Name(Event_DataType v) {
    // The size must equal the number of names. A larger one leaves null pointers at the end, from
    // which Pick cannot build a string; a smaller one does not compile.
    static const std::array<const char*, 22> names = {"device_active", "game_start", "load_ta_success", "enter_game_success", "page_show", "button_click", "game_play", "game_finish", "click_revive", "click_revive_success", "song_load_request", "song_load_success", "song_load_fail", "show_idfa", "allow_result", "ads_shouldshow", "ads_request", "ads_request_fail", "ads_request_success", "ads_show", "ads_show_success", "ads_click"};
    return Pick(v, names);
}

std::string Name(UserProperty v) {
    static const std::array<const char*, 12> names = {"total_game_time", "total_game_play", "total_star", "diamond", "pay_type", "total_adv_show", "total_adi_show", "total_pay_num", "total_song", "last_Song_id", "idfa_status", "vip_status"};
    return Pick(v, names);
}

std::string Name(Event_Type v) {
    static const std::array<const char*, 34> names = {"gt_ad_request", "gt_ad_send", "gt_ad_button_show", "gt_ad_button_click", "gt_ad_show", "gt_ad_show_end", "adv_button_click", "adv_show_success", "adi_show_success", "adi_shouldshow", "adi_adclick", "adv_adclick", "gt_open", "gt_button_play", "gt_button_adunlock", "gt_button_diamondunlock", "btn_main_shop", "btn_gameready_taptoplay", "gt_start_play", "gt_revive", "btn_revive_adrevive", "btn_revive_adrevive_success", "btn_revive_coinrevive", "btn_revive_coinrevive_success", "btn_rate", "btn_loginreward_receive", "star50", "btn_main_playmysong", "gt_guide", "btn_gameready_taptoplay_guide", "show_revive_guide", "gt_revive_guide", "show_settlement_guide", "get_open_2nd"};
    return Pick(v, names);
}

std::string Name(Event_DataPage v) {
    static const std::array<const char*, 15> names = {"main", "shop", "setting", "pause", "prepare", "ingame", "revive", "result", "freecar", "freecolor", "rate", "insuffcient", "recommend", "mile", "vip"};
    return Pick(v, names);
}

std::string Name(Event_AdLTV_OneDay_Top v) {
    // The order runs from the widest group to the narrowest, so index 0 is the top 50 percent.
    static const std::array<const char*, 5> names = {"AdLTV_OneDay_Top50Percent", "AdLTV_OneDay_Top40Percent", "AdLTV_OneDay_Top30Percent", "AdLTV_OneDay_Top20Percent", "AdLTV_OneDay_Top10Percent"};
    return Pick(v, names);
}

} // namespace TernGames
