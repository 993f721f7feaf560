// The plant's page: every station of the store as a tile, kept up to date by the serving station's
// plant stream; each tile leads to that station's own page. Read only: the viewer role suffices.
'use strict';

const TEXTS = {
  zh: {
    title: 'Marquill 车间', login: '登录', token: '令牌', loginButton: '登录', logout: '退出',
    badToken: '令牌无效。', noAnswer: '工位没有应答。', noStations: '存储中还没有工位。',
    count: '已打印', rate: '每分钟', uncertain: '今日未确认', failed: '今日核验失败', low: '代码池将尽',
    heartbeat: '最后心跳',
    state: { idle: '空闲', starting: '启动中', printing: '打印中', stopping: '停止中', fault: '故障', lost: '失联', off: '已关闭' },
    roles: { viewer: '查看', operator: '操作员', designer: '设计员', admin: '管理员' },
  },
  en: {
    title: 'Marquill plant', login: 'Log in', token: 'Token', loginButton: 'Log in', logout: 'Log out',
    badToken: 'The token is not valid.', noAnswer: 'The station does not answer.', noStations: 'No station in the store yet.',
    count: 'Printed', rate: 'Per minute', uncertain: 'Uncertain today', failed: 'Failed checks today', low: 'Pools running low',
    heartbeat: 'Last heartbeat',
    state: { idle: 'Idle', starting: 'Starting', printing: 'Printing', stopping: 'Stopping', fault: 'Fault', lost: 'Lost', off: 'Off' },
    roles: { viewer: 'viewer', operator: 'operator', designer: 'designer', admin: 'admin' },
  },
};

// Chinese unless the browser asks for English first.
const LANG = (() => {
  for (const l of navigator.languages || [navigator.language || '']) {
    if (/^zh/i.test(l)) return 'zh';
    if (/^en/i.test(l)) return 'en';
  }
  return 'zh';
})();
const T = TEXTS[LANG];
const paren = (s) => (LANG === 'zh' ? '（' + s + '）' : ' (' + s + ')');
const listSep = LANG === 'zh' ? '、' : ', ';
const $ = (id) => document.getElementById(id);

let token = sessionStorage.getItem('marquill-token') || '';
let streamAbort = null;

function applyTexts() {
  document.documentElement.lang = LANG === 'zh' ? 'zh-CN' : 'en';
  document.title = T.title;
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = T[el.dataset.text] ?? el.dataset.text;
}

function el(tag, props, ...children) {
  const e = document.createElement(tag);
  Object.assign(e, props || {});
  for (const c of children) e.append(c);
  return e;
}

// Only an address of the web's own kind becomes a link: a station's row is outside input.
function safePage(page) {
  try {
    const u = new URL(page);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : '';
  } catch (e) {
    return '';
  }
}

function tile(s) {
  const page = safePage(s.page || '');
  const t = el(page ? 'a' : 'div', { className: 'tile ' + s.state });
  if (page) t.href = page;
  t.dataset.station = s.name;
  t.append(el('h2', { textContent: s.name }));
  t.append(el('div', { className: 'tile-state', textContent: T.state[s.state] || s.state }));
  t.append(el('div', { className: 'tile-label', textContent: s.label || '—' }));
  const dl = el('dl');
  const row = (name, value, cls) => {
    dl.append(el('dt', { textContent: name }));
    dl.append(el('dd', { textContent: value, className: cls || '' }));
  };
  row(T.count, String(s.count), 'tile-count');
  row(T.rate, (Math.round(s.rate * 10) / 10).toString(), 'tile-rate');
  row(T.uncertain, String(s.uncertain_today), 'tile-uncertain');
  row(T.failed, String(s.failed_today), 'tile-failed');
  if (s.pools_low.length)
    row(T.low, s.pools_low.map((p) => p.pool + paren(String(p.free))).join(listSep), 'low tile-low');
  row(T.heartbeat, (s.heartbeat || '').slice(11, 19), 'tile-heartbeat');
  t.append(dl);
  if (s.message) t.append(el('p', { className: 'tile-message', textContent: s.message }));
  return t;
}

function show(plant) {
  $('plant-time').textContent = (plant.time || '').slice(0, 19);
  $('plant-error').textContent = plant.error || '';
  const grid = $('plant');
  grid.replaceChildren(...plant.stations.map(tile));
  if (!plant.stations.length) grid.append(el('p', { className: 'note', textContent: T.noStations }));
  grid.dataset.stations = String(plant.stations.length);
}

async function api(path) {
  const res = await fetch(path, { headers: { Authorization: 'Bearer ' + token } });
  if (res.status === 401) {
    logout(T.badToken);
    throw new Error(T.badToken);
  }
  const data = await res.json();
  if (!res.ok) throw new Error(data.error || String(res.status));
  return data;
}

async function login(t) {
  token = t;
  try {
    const me = await api('/api/whoami');
    sessionStorage.setItem('marquill-token', token);
    $('who').textContent = me.name + paren(T.roles[me.role] || me.role);
    $('login-panel').hidden = true;
    $('plant-main').hidden = false;
    $('logout').hidden = false;
    $('login-error').textContent = '';
    show(await api('/api/plant'));
    follow();
  } catch (e) {
    $('login-error').textContent = e.message === 'Failed to fetch' ? T.noAnswer : e.message;
  }
}

function logout(why) {
  token = '';
  sessionStorage.removeItem('marquill-token');
  if (streamAbort) streamAbort.abort();
  $('plant-main').hidden = true;
  $('logout').hidden = true;
  $('login-panel').hidden = false;
  $('who').textContent = '';
  $('login-error').textContent = why || '';
}

// The plant stream, read with fetch so that the token goes in a header (never in an address).
async function follow() {
  if (streamAbort) streamAbort.abort();
  const abort = new AbortController();
  streamAbort = abort;
  while (!abort.signal.aborted && token) {
    try {
      const res = await fetch('/api/plant/events', { headers: { Authorization: 'Bearer ' + token }, signal: abort.signal });
      if (res.status === 401) return logout(T.badToken);
      const reader = res.body.getReader();
      const decoder = new TextDecoder();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        buffer += decoder.decode(value, { stream: true });
        let end;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const data = block.split('\n').filter((l) => l.startsWith('data:')).map((l) => l.slice(5).trimStart()).join('\n');
          if (data) show(JSON.parse(data));
        }
      }
    } catch (e) {
      if (abort.signal.aborted) return;
      $('plant-error').textContent = T.noAnswer;
    }
    await new Promise((r) => setTimeout(r, 1000));
  }
}

applyTexts();
$('login-form').addEventListener('submit', (e) => {
  e.preventDefault();
  login($('token').value.trim());
});
$('logout').addEventListener('click', () => logout(''));
if (token) login(token);
