'use strict';

// The page polls the status every second; the plan, the history, the choosers and the calendar
// less often, and at once after every action.
const $ = (id) => document.getElementById(id);
let csrf = '';
let statusTimer = 0;
let listsTimer = 0;
let tickTimer = 0;
let lastStatus = null;
let statusAt = 0; // performance.now() when lastStatus came
let statusAsked = false;
// Set from the click on 退出登录 until the next login: answers to requests still on their way
// then come back 401, and that is not an expired session.
let loggedOut = false;
let calendarEntries = [];
let calendarSilences = [];
let calendarAsked = 0;
let zonesShown = ''; // the zones as last shown, to make their boxes anew only when they change

const kindNames = {
  'rang': '响铃', 'finished': '播放完', 'stopped': '停止', 'failed': '失败', 'skipped': '跳过',
  'missed': '错过', 'played-now': '立即播放', 'scheduling-started': '开始调度',
  'scheduling-stopped': '停止调度', 'timetable-loaded': '载入作息表',
  'settings-changed': '设置修改', 'emergency-started': '开始紧急广播',
  'emergency-stopped': '停止紧急广播',
};
const problemKinds = new Set(['failed', 'missed', 'skipped']);
const weekdayNames = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];

class LoggedOut extends Error {}

async function getJson(path) {
  const response = await fetch(path, { cache: 'no-store' });
  if (response.status === 401) throw new LoggedOut();
  const body = await response.json();
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

async function postJson(path, body) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
    body: JSON.stringify(body || {}),
  });
  if (response.status === 401) throw new LoggedOut();
  const answer = await response.json();
  if (!response.ok) throw new Error(answer.error || response.statusText);
  return answer;
}

function clockText(seconds) {
  const two = (n) => String(n).padStart(2, '0');
  return `${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
}

// Replaces the children of a list or a chooser with one element per item.
function fillList(list, items, render) {
  const tag = list.tagName === 'SELECT' ? 'option' : 'li';
  list.replaceChildren(...items.map((item) => {
    const element = document.createElement(tag);
    render(element, item);
    return element;
  }));
}

function span(className, text) {
  const s = document.createElement('span');
  s.className = className;
  s.textContent = text;
  return s;
}

// Between two answers the countdown goes on by the page's own clock, so a slow answer does not
// hold it.
function showCountdown() {
  const s = lastStatus;
  if (!s) return;
  const gone = Math.floor((performance.now() - statusAt) / 1000);
  $('countdown').textContent =
      s.countdown === null ? '--:--:--' : clockText(Math.max(0, s.countdown - gone));
}

function showStatus(s) {
  lastStatus = s;
  statusAt = performance.now();
  showCountdown();
  $('next').textContent = s.next ? `下一个任务：${s.next.time} ${s.next.name}` : '下一个任务：无';
  $('running').textContent = s.running ? '运行中' : '已停止';
  $('running-button').textContent = s.running ? '停止调度' : '开始调度';
  const item = s.playLine.replace(/^正在播放:/, '');
  $('playing').textContent = s.playing ? `${s.playing.task}. ${s.playing.name}：${item}` : (item || '—');
  $('timetable').textContent = s.timetable || '—';
  $('day').textContent = s.day.text;
  $('temporary-button').textContent = s.temporary ? '关闭临时播放' : '开启临时播放';
  if (s.temporary && s.temporaryWeekday) $('weekday-select').value = String(s.temporaryWeekday);
  $('weather').textContent = s.weather || '—';
  $('calendar-notice').textContent = s.calendarNotice;
  $('calendar-notice').hidden = $('calendar-notice-label').hidden = !s.calendarNotice;
  $('clock').textContent = s.now.replace('T', ' ');
  showZones(s.zones || []);
  showEmergency(s.emergency);
}

// While the emergency broadcast is on, its banner and stop button stand at the top and the
// button that starts it is gone.
function showEmergency(emergency) {
  $('emergency-banner').hidden = !emergency.on;
  $('emergency-problem').textContent = emergency.problem;
  $('emergency-problem').hidden = !emergency.problem;
  $('emergency').hidden = emergency.on;
  if (emergency.on) closeEmergencyConfirm();
}

// Back to the one button; what was typed is dropped, so it is not broadcast by mistake later.
function closeEmergencyConfirm() {
  $('emergency-confirm').hidden = true;
  $('emergency-button').hidden = false;
  $('emergency-text').value = '';
}

// The zones a task is played in now; none ticked plays it in its own.
function chosenZones() {
  return tickedZones($('play-zones'));
}

// The school's zones with their outputs, and a tick box for each beside 立即播放; a school
// without zones sees neither. What is ticked stays ticked while the zones are still there.
function showZones(zones) {
  const key = JSON.stringify(zones);
  if (key === zonesShown) return;
  zonesShown = key;
  $('zones').hidden = !zones.length;
  fillList($('zone-list'), zones, (li, zone) => {
    li.append(span('name', zone.name), span('output', zone.output || '系统默认输出'));
    if (zone.terminals) li.append(terminalsLine(zone));
  });
  zoneBoxes($('play-zones'), zones);
  zoneBoxes($('live-zones'), zones);
}

// A tick box for each zone in the fieldset, keeping what is ticked.
function zoneBoxes(fieldset, zones) {
  fieldset.hidden = !zones.length;
  const ticked = new Set(tickedZones(fieldset));
  const boxes = zones.map((zone) => {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = zone.name;
    box.checked = ticked.has(zone.name);
    label.append(box, zone.name);
    return label;
  });
  fieldset.replaceChildren(fieldset.querySelector('legend'), ...boxes);
}

function tickedZones(fieldset) {
  return [...fieldset.querySelectorAll('input:checked')].map((box) => box.value);
}

// A networked zone's speaker boxes, each online or not with when it was last seen, and why the
// zone cannot sound now.
function terminalsLine(zone) {
  const line = document.createElement('div');
  line.className = 'terminals';
  if (zone.fault) line.append(span('fault', zone.fault));
  for (const box of zone.terminals) {
    const seen = box.lastSeen ? `，最后 ${new Date(box.lastSeen).toLocaleTimeString('zh-CN')}` : '';
    const name = box.name && box.name !== box.id ? `${box.id}（${box.name}）` : box.id;
    line.append(span(box.online ? 'online' : 'offline', box.online ? `${name} 在线` : `${name} 离线${seen}`));
  }
  return line;
}

async function refreshStatus() {
  showStatus(await getJson('/api/status'));
}

// The timer's poll: one at a time, so a slow server does not pile them up.
async function pollStatus() {
  if (statusAsked) return;
  statusAsked = true;
  try {
    await refreshStatus();
  } finally {
    statusAsked = false;
  }
}

async function refreshLists() {
  const [plan, history, tasks, timetables] = await Promise.all([
    getJson('/api/plan'), getJson('/api/history'), getJson('/api/tasks'), getJson('/api/timetables'),
  ]);
  fillList($('plan'), plan.firings, (li, f) => {
    li.className = f.rung ? 'rung' : '';
    li.append(span('time', f.time), span('name', `${f.task}. ${f.name}`));
  });
  if (!plan.firings.length) fillList($('plan'), ['今天没有铃声'], (li, t) => { li.textContent = t; });
  $('summary').textContent = history.summary;
  fillList($('history'), history.events.slice().reverse(), (li, e) => {
    li.className = problemKinds.has(e.kind) ? 'problem' : '';
    li.dataset.kind = e.kind;
    const late = e.latenessMs === null ? '' : `，晚 ${e.latenessMs} 毫秒`;
    const what = e.task ? `${e.task}. ${e.name}` : '';
    li.append(span('time', e.time.slice(0, 8)), span('kind', kindNames[e.kind] || e.kind),
              span('name', what + late + (e.reason ? `（${e.reason}）` : '')));
  });
  const chosenTask = $('task-select').value;
  // Chosen by identity: a task edited away or moved is not rung in its stead.
  fillList($('task-select'), tasks.rows.map((row, i) => ({ row, id: tasks.ids[i] })),
           (option, { row, id }) => {
    option.value = id;
    option.textContent = `${row[0]}. ${row[1]}`;
  });
  if (chosenTask) $('task-select').value = chosenTask;
  fillList($('timetable-select'), timetables.names, (option, name) => {
    option.textContent = name;
  });
  $('timetable-select').selectedIndex = timetables.active;
}

// What the entry makes of its days, its note, and its dates when more than one (a date is not
// broken across lines).
function calendarItem(entry) {
  let text;
  if (entry.kind === 'off') text = '放假';
  else if (entry.kind === 'make-up') text = `上课（按${weekdayNames[entry.weekday - 1]}作息）`;
  else text = `使用作息表“${entry.timetable}”`;
  if (entry.name) text += ` ${entry.name}`;
  const item = span('name', text);
  if (entry.first !== entry.last) {
    item.append('（', span('date', entry.first), ' 至 ', span('date', entry.last), '）');
  }
  return item;
}

// The school's entries that cover the chosen date (dates as YYYY-MM-DD compare as text).
function showCalendar() {
  const date = $('calendar-date').value;
  const touching = calendarEntries.filter((e) => e.first <= date && date <= e.last);
  fillList($('calendar-entries'), touching, (li, entry) => {
    const remove = document.createElement('button');
    remove.textContent = '删除';
    remove.addEventListener('click', () => act('/api/calendar/remove',
      { first: entry.first, last: entry.last, kind: entry.kind }, $('calendar-error')));
    li.append(calendarItem(entry), remove);
  });
  // Silent hours are edited in the program's "校历" window; the page shows them.
  for (const silence of calendarSilences.filter((s) => s.first <= date && date <= s.last)) {
    const li = document.createElement('li');
    li.append(span('name', `静音 ${silence.from}–${silence.to}${silence.name ? ' ' + silence.name : ''}`));
    $('calendar-entries').append(li);
  }
}

async function refreshCalendar() {
  const asked = ++calendarAsked;
  const answer = await getJson('/api/calendar');
  if (asked !== calendarAsked) return; // a later answer is on its way
  calendarEntries = answer.entries;
  calendarSilences = answer.silences || [];
  showCalendar();
}

// Each part on its own, so one slow or failing answer holds up none of the others.
function refreshAll() {
  refreshStatus().catch(fail);
  refreshLists().catch(fail);
  refreshCalendar().catch(failCalendar);
}

function stopPolling() {
  clearInterval(statusTimer);
  clearInterval(listsTimer);
  clearInterval(tickTimer);
}

function startPolling() {
  stopPolling();
  statusTimer = setInterval(() => pollStatus().catch(fail), 1000);
  listsTimer = setInterval(() => {
    refreshLists().catch(fail);
    refreshCalendar().catch(failCalendar);
  }, 10000);
  tickTimer = setInterval(showCountdown, 250);
}

function showLogin(message) {
  stopPolling();
  $('main-view').hidden = true;
  $('logout-button').hidden = true;
  $('login-view').hidden = false;
  $('login-error').textContent = message || '';
  $('password').focus();
}

// A failure of a poll or an action: a lost session goes back to the login; after 退出登录
// nothing is left to report.
function fail(error, where) {
  if (loggedOut) return;
  if (error instanceof LoggedOut) {
    showLogin('登录已过期，请重新登录');
  } else {
    (where || $('action-error')).textContent = error.message;
  }
}

function failCalendar(error) { fail(error, $('calendar-error')); }

async function showMain() {
  try {
    csrf = (await getJson('/api/session')).csrf;
  } catch (error) {
    if (error instanceof LoggedOut) return showLogin();
    throw error;
  }
  loggedOut = false;
  $('login-view').hidden = true;
  $('main-view').hidden = false;
  $('logout-button').hidden = false;
  // The status does not wait for the lists: the countdown shows as soon as it is known.
  startPolling();
  refreshAll();
}

// An action's error shows in `where`, by default under the status.
async function act(path, body, where) {
  const errorLine = where || $('action-error');
  errorLine.textContent = '';
  try {
    await postJson(path, body);
    refreshAll();
    // The history is written a moment after the action.
    setTimeout(() => refreshLists().catch(fail), 1500);
    return true;
  } catch (error) {
    fail(error, errorLine);
    return false;
  }
}

$('login-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  const response = await fetch('/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ password: $('password').value }),
  });
  $('password').value = '';
  if (!response.ok) {
    $('login-error').textContent = (await response.json()).error;
    return;
  }
  await showMain();
});

$('logout-button').addEventListener('click', async () => {
  loggedOut = true;
  stopPolling();
  await fetch('/logout', { method: 'POST' }).catch(() => {});
  csrf = '';
  showLogin('已退出登录');
});

$('play-button').addEventListener('click', () => {
  const request = { id: $('task-select').value };
  const zones = chosenZones();
  if (zones.length) request.zones = zones;
  act('/api/play', request);
});
$('stop-button').addEventListener('click', () => act('/api/stop'));
$('running-button').addEventListener('click',
  () => act('/api/running', { on: !(lastStatus && lastStatus.running) }));
$('timetable-button').addEventListener('click',
  () => act('/api/timetable', { index: $('timetable-select').selectedIndex }));
$('temporary-button').addEventListener('click', () => act('/api/temporary', {
  on: !(lastStatus && lastStatus.temporary), weekday: Number($('weekday-select').value),
}));

// Nothing starts without the confirm step.
$('emergency-button').addEventListener('click', () => {
  $('emergency-error').textContent = '';
  $('emergency-button').hidden = true;
  $('emergency-confirm').hidden = false;
  $('emergency-text').focus();
});
$('emergency-cancel-button').addEventListener('click', closeEmergencyConfirm);
$('emergency-confirm-button').addEventListener('click', async () => {
  const button = $('emergency-confirm-button');
  button.disabled = true; // one press, one start
  const started = await act('/api/emergency',
    { action: 'start', confirm: true, text: $('emergency-text').value.trim() },
    $('emergency-error'));
  button.disabled = false;
  if (started) closeEmergencyConfirm();
});
$('emergency-stop-button').addEventListener('click', () => act('/api/emergency', { action: 'stop' }));

$('calendar-date').value = new Date().toLocaleDateString('sv'); // today, as YYYY-MM-DD
$('calendar-date').addEventListener('change', () => {
  $('calendar-error').textContent = '';
  showCalendar(); // at once from what is known, then as the school's file has it now
  refreshCalendar().catch(failCalendar);
});
$('calendar-button').addEventListener('click', async () => {
  const entry = { date: $('calendar-date').value, kind: $('calendar-kind').value,
                  name: $('calendar-name').value.trim() };
  if (entry.kind === 'make-up') entry.weekday = Number($('weekday-select').value);
  if (await act('/api/calendar', entry, $('calendar-error'))) $('calendar-name').value = '';
});

showMain().catch(fail);
