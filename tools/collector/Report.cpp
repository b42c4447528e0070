/*
 * Builds the player report in two stages joined by a ReportData. GatherReport runs the fixed SQL
 * queries in turn and copies their rows into it; ReportHtml then writes one HTML page around those
 * figures and needs no database. On the page the data sits in a JSON script element, followed by
 * the chart library and a script that reads the JSON and draws. Names therefore have to agree
 * across three places: the keys ToJson writes, the fields kScript reads, and the element ids in
 * kHead.
 */
#include "tools/collector/Report.h"

#include <nlohmann/json.hpp>

namespace collector {
namespace {

// NULL becomes 0, so a column where NULL has its own meaning must be tested before it comes here.
long Num(const std::optional<std::string>& v) { return v ? std::atol(v->c_str()) : 0; }
std::string Text(const std::optional<std::string>& v) { return v.value_or(""); }

// A number in a property, or NULL when it holds something else.
#define NUMBER(key) "(CASE WHEN jsonb_typeof(properties->'" key "') = 'number' THEN (properties->>'" key "')::float8 END)"

// Aggregates without GROUP BY give one row even on an empty table, which is what lets GatherReport
// read rows[0] without a check.
constexpr const char* kTotals =
    "SELECT count(*), count(DISTINCT device_id), count(DISTINCT session) FROM events";
// Days are cut at midnight UTC, and a day without events has no row, so the chart shows no gap for
// it. A session running from 23:50 to 00:10 counts on both days, so the daily figures can add up
// to more than the totals.
constexpr const char* kDays = "SELECT to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS day, count(DISTINCT device_id), "
                              "count(DISTINCT session) FROM events GROUP BY 1 ORDER BY 1";
// A run that reaches the settlement with the song's whole length behind it finished; one that got there
// with less failed (the revive screen was refused).
constexpr const char* kSongs =
    "SELECT properties->>'song_id' AS song, max(properties->>'song_name'), "
    "count(*) FILTER (WHERE event = 'game_play'), "
    "count(*) FILTER (WHERE event = 'game_finish' AND " NUMBER("process") " >= 1), "
    "count(*) FILTER (WHERE event = 'game_finish' AND " NUMBER("process") " < 1), "
    "count(*) FILTER (WHERE event = 'click_revive_success') "
    "FROM events WHERE service = 'product' AND event IN ('game_play', 'game_finish', 'click_revive_success') "
    "AND properties ? 'song_id' GROUP BY 1 ORDER BY length(properties->>'song_id'), 1";
// Where a failed run stood: its share of the song times the song's length ("game_duration", milliseconds).
constexpr const char* kFailBins =
    "SELECT song, least(floor(p * d / 1000 / $1::float8), 1000)::int AS bin, count(*) FROM ("
    "  SELECT properties->>'song_id' AS song, greatest(" NUMBER("process") ", 0) AS p, " NUMBER("game_duration") " AS d "
    "  FROM events WHERE service = 'product' AND event = 'game_finish' AND properties ? 'song_id') f "
    "WHERE p < 1 AND d > 0 GROUP BY 1, 2 ORDER BY 1, 2";
// Gives one row for each distinct is_allow text, since ->> turns the JSON value true into the text
// "true"; answers without the property share a NULL row.
constexpr const char* kConsent =
    "SELECT properties->>'is_allow', count(*) FROM events WHERE service = 'product' AND event = 'allow_result' "
    "GROUP BY 1";
// A player counts on the day of their first event; they came back when any event of theirs falls on the
// next day. The last day's players cannot have come back yet.
constexpr const char* kRetention =
    "WITH days AS (SELECT DISTINCT device_id, (time AT TIME ZONE 'UTC')::date AS day FROM events), "
    "firsts AS (SELECT device_id, min(day) AS day FROM days GROUP BY 1), "
    "last AS (SELECT max(day) AS day FROM days) "
    "SELECT to_char(f.day, 'YYYY-MM-DD'), count(*), "
    "CASE WHEN f.day < (SELECT day FROM last) THEN count(*) FILTER (WHERE EXISTS ("
    "  SELECT 1 FROM days d WHERE d.device_id = f.device_id AND d.day = f.day + 1)) END "
    "FROM firsts f GROUP BY f.day ORDER BY f.day";

#undef NUMBER

} // namespace

// Fills out from six queries, stopping at the first that fails. Then error holds the database's
// message and out keeps what the earlier queries filled in, so use out only when this returns
// true. The column positions read below follow each query's SELECT list: a column added or moved
// there has to be changed here too.
bool GatherReport(Database& db, ReportData& out, std::string& error) {
    out = ReportData{};
    auto run = [&](const char* sql, const std::vector<std::string>& params = {}) {
        auto rows = db.Query(sql, params);
        if (!rows.ok) error = rows.error;
        return rows;
    };
    auto totals = run(kTotals);
    if (!totals.ok) return false;
    out.events = Num(totals.rows[0][0]);
    out.players = Num(totals.rows[0][1]);
    out.sessions = Num(totals.rows[0][2]);

    auto days = run(kDays);
    if (!days.ok) return false;
    for (auto& r : days.rows) out.days.push_back({Text(r[0]), Num(r[1]), Num(r[2])});

    // One row per song, with every count filtered from the same group, so a song without failed
    // runs gets 0. A game_finish with process 1 counts as finished and one with 0.4 as failed;
    // where process is not a number, NUMBER gives NULL and the run is in neither count. Started
    // comes from game_play, so it need not equal finished plus failed. Sorting by length first
    // puts song "9" before "10".
    auto songs = run(kSongs);
    if (!songs.ok) return false;
    for (auto& r : songs.rows) out.songs.push_back({Text(r[0]), Text(r[1]), Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5])});

    // The bin is the time of failure divided by the bin width, rounded down. If bins were 10
    // seconds wide, a run that ended at 0.45 of a 120000 ms song failed at 54 seconds and lands in
    // bin 5. A run without a positive game_duration is left out, as its time cannot be told. The
    // cap at 1000 bounds the chart, since the page makes a label for each bin from 0 to the
    // highest.
    auto bins = run(kFailBins, {std::to_string(ReportData::kFailBinSeconds)});
    if (!bins.ok) return false;
    for (auto& r : bins.rows) out.failBins.push_back({Text(r[0]), static_cast<int>(Num(r[1])), Num(r[2])});

    auto consent = run(kConsent);
    if (!consent.ok) return false;
    // Anything but the exact text "true", NULL included, goes to denied. Several rows can land
    // there, hence += and not a plain assignment.
    for (auto& r : consent.rows) (Text(r[0]) == "true" ? out.consentAllowed : out.consentDenied) += Num(r[1]);

    // Each player belongs to one row, that of their first day. Say the newest day with events is
    // the 5th: if 4 players were first seen on the 3rd and 1 of them has an event on the 4th,
    // returned is 1. Coming back only on the 5th does not count, as the query asks for exactly the
    // day after. Players first seen on the 5th get NULL, kept apart from 0: too early to tell is
    // not the same as nobody came back.
    auto retention = run(kRetention);
    if (!retention.ok) return false;
    for (auto& r : retention.rows)
        out.retention.push_back({Text(r[0]), Num(r[1]), r[2] ? std::optional<long>(Num(r[2])) : std::nullopt});
    return true;
}

namespace {

// Inside a <script> element nothing may close it early.
std::string ScriptSafe(std::string text) {
    // In JSON these two characters can meet only inside a string, where \/ is a valid escape for a
    // slash. A song named "1</2" is written as "1<\/2", and JSON.parse gives the name back
    // unchanged. The step of 3 moves past the text just put in.
    for (std::size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3) text.replace(at, 2, "<\\/");
    return text;
}

// The library's code may hold "</" in its texts and regular expressions; only a closing tag would end the
// element early.
std::string LibrarySafe(std::string text) {
    // Replacing as broadly as ScriptSafe does could break code where a less-than sign stands right
    // before a regular expression literal, since a backslash there is a syntax error. Inside an
    // ordinary string \/ still reads as a slash.
    for (std::size_t at = 0; (at = text.find("</script", at)) != std::string::npos; at += 3) text.replace(at, 2, "<\\/");
    return text;
}

// Turns the figures into the object the page's script reads; a key renamed here alone would be
// undefined there. The texts must be valid UTF-8, since dump() in ReportHtml throws on other
// bytes. An empty returned becomes null, which the script compares with === null to label the day
// as too early.
nlohmann::json ToJson(const ReportData& d, const std::string& generatedAt) {
    nlohmann::json j;
    j["generated"] = generatedAt;
    j["events"] = d.events;
    j["players"] = d.players;
    j["sessions"] = d.sessions;
    j["binSeconds"] = ReportData::kFailBinSeconds;
    // Made an array before the loop: with no rows push_back never runs, and the script's
    // data.days.length and map would fail on a missing list. The other lists need the same.
    j["days"] = nlohmann::json::array();
    for (auto& x : d.days) j["days"].push_back({{"day", x.day}, {"players", x.players}, {"sessions", x.sessions}});
    j["songs"] = nlohmann::json::array();
    for (auto& s : d.songs)
        j["songs"].push_back({{"id", s.songId}, {"name", s.name}, {"started", s.started}, {"finished", s.finished},
                              {"failed", s.failed}, {"revives", s.revives}});
    j["failBins"] = nlohmann::json::array();
    for (auto& b : d.failBins) j["failBins"].push_back({{"song", b.songId}, {"bin", b.bin}, {"runs", b.runs}});
    j["consent"] = {{"allowed", d.consentAllowed}, {"denied", d.consentDenied}};
    j["retention"] = nlohmann::json::array();
    for (auto& c : d.retention)
        j["retention"].push_back({{"day", c.day}, {"players", c.players},
                                  {"returned", c.returned ? nlohmann::json(*c.returned) : nlohmann::json()}});
    return j;
}

// Holds the page up to and including the opening tag of the data element, so the JSON has to be
// the very next thing appended. Browsers do not run a script element of type application/json;
// kScript reads its text instead.
constexpr const char* kHead = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tempo Trail — how players play</title>
<style>
  :root { --ink: #1f2933; --muted: #616e7c; --card: #ffffff; --bg: #f3f5f8; --accent: #3b82f6; }
  * { box-sizing: border-box; }
  body { margin: 0; font: 15px/1.45 system-ui, "Noto Sans", "DejaVu Sans", sans-serif; color: var(--ink); background: var(--bg); }
  header { padding: 28px 32px 8px; }
  h1 { margin: 0 0 4px; font-size: 26px; }
  header p { margin: 0; color: var(--muted); }
  .tiles { display: grid; grid-template-columns: repeat(auto-fit, minmax(160px, 1fr)); gap: 14px; padding: 16px 32px; }
  .tile { background: var(--card); border-radius: 10px; padding: 14px 16px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
  .tile b { display: block; font-size: 26px; }
  .tile span { color: var(--muted); font-size: 13px; }
  main { display: grid; grid-template-columns: repeat(auto-fit, minmax(520px, 1fr)); gap: 18px; padding: 8px 32px 32px; }
  section { background: var(--card); border-radius: 10px; padding: 18px 20px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
  section h2 { margin: 0 0 2px; font-size: 17px; }
  section p { margin: 0 0 10px; color: var(--muted); font-size: 13px; }
  .chart { position: relative; height: 280px; }
  table { width: 100%; border-collapse: collapse; font-size: 14px; }
  th, td { text-align: right; padding: 6px 8px; border-bottom: 1px solid #e4e7eb; }
  th:first-child, td:first-child { text-align: left; }
  .empty { color: var(--muted); font-style: italic; }
</style>
</head>
<body>
<header>
  <h1>How players play Tempo Trail</h1>
  <p id="subtitle"></p>
</header>
<div class="tiles" id="tiles"></div>
<main>
  <section><h2>Players and sessions per day</h2><p>Each player counted once a day; a session is one start of the game.</p><div class="chart"><canvas id="chart-days"></canvas></div></section>
  <section><h2>Runs per song</h2><p>Started from the prepare screen; finished to the last note; failed and not continued.</p><div class="chart"><canvas id="chart-songs"></canvas></div></section>
  <section><h2>Where runs fail</h2><p>Failed runs by how far into the song they ended, in seconds. A tall bar is a hard passage.</p><div class="chart"><canvas id="chart-fails"></canvas></div></section>
  <section><h2>Revives used</h2><p>Revives granted on the revive screen, per song.</p><div class="chart"><canvas id="chart-revives"></canvas></div></section>
  <section><h2>Tracking consent</h2><p>Answers to the question whether the game may record how the player plays. Players who say no send nothing, so their answer rarely reaches this page.</p><div class="chart"><canvas id="chart-consent"></canvas></div></section>
  <section><h2>First-day retention</h2><p>Of the players who first played on a day, the share who played again the next day. The newest day is too early to tell.</p><div class="chart"><canvas id="chart-retention"></canvas></div></section>
  <section style="grid-column: 1 / -1"><h2>Songs in figures</h2><p>The numbers behind the song charts.</p><table id="song-table"></table></section>
</main>
<script id="report-data" type="application/json">)HTML";

// Draws the tiles, six charts and the song table. Song names go into the table through
// textContent, so markup in them shows as plain text. In the failure chart each song gets zeros
// for all bins before its own are filled in, so the stacked bars line up; with 10-second bins, bin
// 6 is labelled 1:00–1:10. Retention keeps one decimal: 1 of 3 gives round(333.3) / 10 = 33.3.
// Animation should stay off, because the last lines look at the canvas pixels straight after the
// charts are made and record the result on the body element.
constexpr const char* kScript = R"JS(
(function () {
  'use strict';
  var errors = [];
  window.addEventListener('error', function (e) { errors.push(String(e.message)); });
  var data = JSON.parse(document.getElementById('report-data').textContent);
  var palette = ['#3b82f6', '#10b981', '#ef4444', '#f59e0b', '#8b5cf6', '#ec4899', '#14b8a6', '#64748b'];
  function el(tag, text, cls) { var e = document.createElement(tag); if (text !== undefined) e.textContent = text; if (cls) e.className = cls; return e; }
  function songLabel(s) { return s.name ? s.name : 'Song ' + s.id; }
  var songNames = {};
  data.songs.forEach(function (s) { songNames[s.id] = songLabel(s); });

  document.getElementById('subtitle').textContent = 'From ' + data.events.toLocaleString('en') + ' recorded events' +
    (data.days.length ? ', ' + data.days[0].day + ' to ' + data.days[data.days.length - 1].day : '') +
    ' (UTC days). Made ' + data.generated + '.';
  var started = 0, finished = 0, failed = 0, revives = 0;
  data.songs.forEach(function (s) { started += s.started; finished += s.finished; failed += s.failed; revives += s.revives; });
  var answered = data.consent.allowed + data.consent.denied;
  [[data.players, 'players'], [data.sessions, 'sessions'], [started, 'runs started'],
   [started ? Math.round(100 * finished / started) + '%' : '–', 'of runs finished'],
   [revives, 'revives used'], [answered ? Math.round(100 * data.consent.allowed / answered) + '%' : '–', 'said yes to tracking']]
    .forEach(function (t) { var d = el('div', undefined, 'tile'); d.appendChild(el('b', String(t[0]))); d.appendChild(el('span', t[1])); document.getElementById('tiles').appendChild(d); });

  Chart.defaults.animation = false;
  Chart.defaults.font.family = 'system-ui, "Noto Sans", "DejaVu Sans", sans-serif';
  Chart.defaults.maintainAspectRatio = false;
  var whole = { ticks: { precision: 0 }, beginAtZero: true };
  var charts = [];
  // A chart with nothing to show says so, instead of leaving empty axes.
  var nothingYet = { id: 'nothingYet', afterDraw: function (c) {
    var any = c.data.datasets.some(function (ds) { return ds.data.some(function (v) { return v; }); });
    if (any) return;
    var a = c.chartArea, ctx = c.ctx;
    ctx.save();
    ctx.fillStyle = '#616e7c';
    ctx.font = 'italic 15px ' + Chart.defaults.font.family;
    ctx.textAlign = 'center';
    ctx.fillText(c.config.options.emptyText || 'Nothing recorded yet', (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    ctx.restore();
  } };
  function chart(id, config) { config.plugins = [nothingYet]; charts.push(new Chart(document.getElementById(id), config)); }

  chart('chart-days', { type: 'bar', data: { labels: data.days.map(function (d) { return d.day; }), datasets: [
    { label: 'Players', data: data.days.map(function (d) { return d.players; }), backgroundColor: palette[0] },
    { label: 'Sessions', data: data.days.map(function (d) { return d.sessions; }), backgroundColor: palette[1] }] },
    options: { scales: { y: whole } } });

  chart('chart-songs', { type: 'bar', data: { labels: data.songs.map(songLabel), datasets: [
    { label: 'Started', data: data.songs.map(function (s) { return s.started; }), backgroundColor: palette[0] },
    { label: 'Finished', data: data.songs.map(function (s) { return s.finished; }), backgroundColor: palette[1] },
    { label: 'Failed', data: data.songs.map(function (s) { return s.failed; }), backgroundColor: palette[2] }] },
    options: { scales: { y: whole } } });

  var maxBin = -1;
  data.failBins.forEach(function (b) { if (b.bin > maxBin) maxBin = b.bin; });
  var binLabels = [];
  function clock(s) { return Math.floor(s / 60) + ':' + ('0' + (s % 60)).slice(-2); }
  for (var i = 0; i <= maxBin; ++i) binLabels.push(clock(i * data.binSeconds) + '–' + clock((i + 1) * data.binSeconds));
  var failSongs = [];
  data.failBins.forEach(function (b) { if (failSongs.indexOf(b.song) < 0) failSongs.push(b.song); });
  chart('chart-fails', { type: 'bar', data: { labels: binLabels, datasets: failSongs.map(function (song, k) {
      var counts = binLabels.map(function () { return 0; });
      data.failBins.forEach(function (b) { if (b.song === song) counts[b.bin] = b.runs; });
      return { label: songNames[song] || 'Song ' + song, data: counts, backgroundColor: palette[k % palette.length] }; }) },
    options: { emptyText: 'No failed runs yet', scales: { x: { stacked: true, title: { display: true, text: 'time into the song (min:s)' } }, y: Object.assign({ stacked: true, title: { display: true, text: 'failed runs' } }, whole) } } });

  chart('chart-revives', { type: 'bar', data: { labels: data.songs.map(songLabel), datasets: [
    { label: 'Revives', data: data.songs.map(function (s) { return s.revives; }), backgroundColor: palette[3] }] },
    options: { emptyText: 'No revives used yet', plugins: { legend: { display: false } }, scales: { y: whole } } });

  chart('chart-consent', { type: 'doughnut', data: { labels: ['Allowed', 'Not allowed'], datasets: [
    { data: [data.consent.allowed, data.consent.denied], backgroundColor: [palette[1], palette[7]] }] } });

  chart('chart-retention', { type: 'bar', data: { labels: data.retention.map(function (c) { return c.day + ' · ' + c.players + ' new' + (c.returned === null ? ' · too early' : ''); }), datasets: [
    { label: 'Came back the next day (%)', data: data.retention.map(function (c) { return c.returned === null ? null : Math.round(1000 * c.returned / c.players) / 10; }), backgroundColor: palette[4] }] },
    options: { emptyText: 'No next day seen yet', plugins: { legend: { display: false } }, scales: { x: { title: { display: true, text: 'first day of play' } }, y: { beginAtZero: true, max: 100, title: { display: true, text: '% back on day 2' } } } } });

  var table = document.getElementById('song-table');
  var head = el('tr');
  ['Song', 'Started', 'Finished', 'Failed', 'Finish rate', 'Revives'].forEach(function (h) { head.appendChild(el('th', h)); });
  table.appendChild(head);
  if (!data.songs.length) { var r = el('tr'); var c = el('td', 'No runs recorded yet.', 'empty'); c.colSpan = 6; r.appendChild(c); table.appendChild(r); }
  data.songs.forEach(function (s) {
    var row = el('tr');
    [songLabel(s), s.started, s.finished, s.failed, s.started ? Math.round(100 * s.finished / s.started) + '%' : '–', s.revives]
      .forEach(function (v) { row.appendChild(el('td', String(v))); });
    table.appendChild(row);
  });

  // Marks for a headless check: every chart has painted something, and nothing went wrong.
  var drawn = charts.filter(function (c) {
    var px = c.ctx.getImageData(0, 0, c.canvas.width, c.canvas.height).data;
    for (var i = 3; i < px.length; i += 4) if (px[i] !== 0) return true;
    return false;
  }).length;
  document.body.setAttribute('data-charts', String(charts.length));
  document.body.setAttribute('data-drawn', String(drawn));
  document.body.setAttribute('data-errors', String(errors.length));
})();
)JS";

} // namespace

// Joins the parts in the order the page needs. kScript runs as soon as the browser reaches it, so
// the elements of kHead, the JSON and the library that defines Chart must all come before it.
// chartLibrary is the library's source text, placed inline.
std::string ReportHtml(const ReportData& data, const std::string& chartLibrary, const std::string& generatedAt) {
    std::string html = kHead;
    html += ScriptSafe(ToJson(data, generatedAt).dump());
    html += "</script>\n<script>\n";
    html += LibrarySafe(chartLibrary);
    html += "\n</script>\n<script>";
    // Added unescaped, so kScript itself must not contain a closing script tag.
    html += kScript;
    html += "</script>\n</body>\n</html>\n";
    return html;
}

} // namespace collector
