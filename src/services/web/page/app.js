'use strict';

// The page polls the status every second; the plan, the history and the choosers less often,
// and at once after every action.
const $ = (id) => document.getElementById(id);
let csrf = '';
let statusTimer = 0;
let listsTimer = 0;
let lastStatus = null;

const kindNames = {
  'rang': '响铃', 'finished': '播放完', 'stopped': '停止', 'failed': '失败', 'skipped': '跳过',
  'missed': '错过', 'played-now': '立即播放', 'scheduling-started': '开始调度',
  'scheduling-stopped': '停止调度', 'timetable-loaded': '载入作息表',
  'settings-changed': '设置修改',
};
const problemKinds = new Set(['failed', 'missed', 'skipped']);

class LoggedOut extends Error {}

async function getJson(path) {
  for (;;) {
    const response = await fetch(path, { cache: 'no-store' });
    if (response.status === 401) throw new LoggedOut();
    if (response.status === 202) { // still being made
      await new Promise((done) => setTimeout(done, 300));
      continue;
    }
    const body = await response.json();
    if (!response.ok) throw new Error(body.error || response.statusText);
    return body;
  }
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

function showStatus(s) {
  lastStatus = s;
  $('countdown').textContent = s.countdown === null ? '--:--:--' : clockText(s.countdown);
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
  $('clock').textContent = s.now.replace('T', ' ');
}

async function refreshStatus() {
  showStatus(await getJson('/api/status'));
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
  fillList($('task-select'), tasks.rows, (option, row) => {
    option.value = row[0];
    option.textContent = `${row[0]}. ${row[1]}`;
  });
  if (chosenTask) $('task-select').value = chosenTask;
  fillList($('timetable-select'), timetables.names, (option, name) => {
    option.textContent = name;
  });
  $('timetable-select').selectedIndex = timetables.active;
}

function stopPolling() {
  clearInterval(statusTimer);
  clearInterval(listsTimer);
}

function showLogin(message) {
  stopPolling();
  $('main-view').hidden = true;
  $('logout-button').hidden = true;
  $('login-view').hidden = false;
  $('login-error').textContent = message || '';
  $('password').focus();
}

// A failure of a poll or an action: a lost session goes back to the login.
function fail(error) {
  if (error instanceof LoggedOut) {
    showLogin('登录已过期，请重新登录');
  } else {
    $('action-error').textContent = error.message;
  }
}

async function showMain() {
  try {
    csrf = (await getJson('/api/session')).csrf;
  } catch (error) {
    if (error instanceof LoggedOut) return showLogin();
    throw error;
  }
  $('login-view').hidden = true;
  $('main-view').hidden = false;
  $('logout-button').hidden = false;
  await Promise.all([refreshStatus(), refreshLists()]).catch(fail);
  stopPolling();
  statusTimer = setInterval(() => refreshStatus().catch(fail), 1000);
  listsTimer = setInterval(() => refreshLists().catch(fail), 10000);
}

async function act(path, body) {
  $('action-error').textContent = '';
  try {
    await postJson(path, body);
    await Promise.all([refreshStatus(), refreshLists()]);
    // The history is written a moment after the action.
    setTimeout(() => refreshLists().catch(fail), 1500);
  } catch (error) {
    fail(error);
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
  await fetch('/logout', { method: 'POST' });
  csrf = '';
  showLogin('已退出登录');
});

$('play-button').addEventListener('click',
  () => act('/api/play', { task: Number($('task-select').value) }));
$('stop-button').addEventListener('click', () => act('/api/stop'));
$('running-button').addEventListener('click',
  () => act('/api/running', { on: !(lastStatus && lastStatus.running) }));
$('timetable-button').addEventListener('click',
  () => act('/api/timetable', { index: $('timetable-select').selectedIndex }));
$('temporary-button').addEventListener('click', () => act('/api/temporary', {
  on: !(lastStatus && lastStatus.temporary), weekday: Number($('weekday-select').value),
}));

$('calendar-date').value = new Date().toLocaleDateString('sv'); // today, as YYYY-MM-DD
$('calendar-button').addEventListener('click', () => act('/api/calendar', {
  date: $('calendar-date').value, kind: $('calendar-kind').value,
  weekday: Number($('weekday-select').value),
}));

showMain().catch(fail);
