// Writes, as INI text (UTF-8, CR LF) on stdout, the statutory days off that the national holiday
// rules fix by the calendar, for the years official data does not cover yet: 元旦 (1 January),
// 春节 (除夕 to 正月初三), 清明 (the solar-term day), 劳动节 (1–2 May), 端午 (五月初五), 中秋 (八月十五)
// and 国庆节 (1–3 October). Make-up working days are announced each year and never guessed.
//
//   node tools/holidays/make_computed_holidays.mjs FIRST_YEAR LAST_YEAR
//
// The lunar dates and the solar term come from the npm package lunar-javascript.
import lunar from 'lunar-javascript';

const { Lunar, Solar } = lunar;
const kNote = '（按规定推算，调休待公布）';

function iso(solar) {
  return solar.toYmd();
}

function daysOff(year) {
  const days = new Map(); // date → names
  const add = (solar, name) => {
    const key = iso(solar);
    const names = days.get(key) ?? [];
    if (!names.includes(name)) names.push(name);
    days.set(key, names);
  };
  add(Solar.fromYmd(year, 1, 1), '元旦');
  const newYear = Lunar.fromYmd(year, 1, 1).getSolar();
  for (let d = -1; d <= 2; ++d) add(newYear.next(d), '春节');
  add(Lunar.fromYmd(year, 3, 1).getJieQiTable()['清明'], '清明');
  add(Solar.fromYmd(year, 5, 1), '劳动节');
  add(Solar.fromYmd(year, 5, 2), '劳动节');
  add(Lunar.fromYmd(year, 5, 5).getSolar(), '端午');
  add(Lunar.fromYmd(year, 8, 15).getSolar(), '中秋');
  for (let d = 1; d <= 3; ++d) add(Solar.fromYmd(year, 10, d), '国庆节');
  return days;
}

function runs(days) {
  const dates = [...days.keys()].sort();
  const out = [];
  for (const date of dates) {
    const last = out[out.length - 1];
    const next = last && Solar.fromYmd(...last.last.split('-').map(Number)).next(1).toYmd();
    if (last && next === date) {
      last.last = date;
      for (const name of days.get(date)) if (!last.names.includes(name)) last.names.push(name);
    } else {
      out.push({ first: date, last: date, names: [...days.get(date)] });
    }
  }
  return out;
}

const [first, last] = process.argv.slice(2).map(Number);
if (!(first >= 1900 && last >= first && last <= 2100)) {
  console.error('usage: make_computed_holidays.mjs FIRST_YEAR LAST_YEAR');
  process.exit(2);
}
const lines = ['[放假]'];
for (let year = first; year <= last; ++year) {
  for (const run of runs(daysOff(year))) {
    lines.push(`${run.first}=${run.last};${run.names.join('、')}${kNote}`);
  }
}
process.stdout.write(lines.join('\r\n') + '\r\n');
