// The station's page: logs in with a token (kept for the browser tab only), shows the station as
// its event stream tells, and sends what the operator does to the API.
'use strict';

const TEXTS = {
  zh: {
    login: '登录', token: '令牌', loginButton: '登录', logout: '退出',
    badToken: '令牌无效。', noAnswer: '工位没有应答。',
    count: '已打印', prints: '份数（0 为不限）', start: '开始', stop: '停止',
    preview: '下一次打印', labels: '标签', select: '选用', fields: '变量字段', set: '设置',
    fieldName: '字段名', fieldValue: '值', fromPrint: '自第 {n} 份起打印。',
    machines: '打印机', machine: '机号', port: '端口', line: '线路', sent: '已发送', confirmed: '已确认',
    lastReply: '最后应答', messages: '消息', pools: '代码池', pool: '代码池', free: '剩余', uncertain: '未确认',
    uncertainPrints: '未确认的打印', lastPrints: '最近 100 份', print: '序号', printState: '状态', time: '时间',
    texts: '内容', yes: '确定', no: '取消', open: '已连接', closed: '未连接', noPreview: '没有预览。',
    confirmStart: '开始打印 {label}？', confirmStartN: '开始打印 {label}，共 {n} 份？', confirmStop: '停止打印？',
    of: '／{n}', noLabel: '未选标签',
    state: { idle: '空闲', starting: '启动中', printing: '打印中', stopping: '停止中', fault: '故障' },
    printStates: { sent: '已发送', printed: '已打印', uncertain: '未确认', 'not printed': '未打印', withdrawn: '已撤回' },
    roles: { viewer: '查看', operator: '操作员', designer: '设计员', admin: '管理员' },
  },
  en: {
    login: 'Log in', token: 'Token', loginButton: 'Log in', logout: 'Log out',
    badToken: 'The token is not valid.', noAnswer: 'The station does not answer.',
    count: 'Printed', prints: 'Prints (0: no limit)', start: 'Start', stop: 'Stop',
    preview: 'Next print', labels: 'Labels', select: 'Select', fields: 'Fields', set: 'Set',
    fieldName: 'field', fieldValue: 'value', fromPrint: 'Printed from print {n} on.',
    machines: 'Machines', machine: 'Machine', port: 'Port', line: 'Line', sent: 'Sent', confirmed: 'Confirmed',
    lastReply: 'Last reply', messages: 'Messages', pools: 'Code pools', pool: 'Pool', free: 'Free', uncertain: 'Uncertain',
    uncertainPrints: 'Uncertain prints', lastPrints: 'Last 100 prints', print: 'Print', printState: 'State', time: 'Time',
    texts: 'Texts', yes: 'Yes', no: 'No', open: 'open', closed: 'closed', noPreview: 'No preview.',
    confirmStart: 'Start printing {label}?', confirmStartN: 'Start printing {n} of {label}?', confirmStop: 'Stop printing?',
    of: ' / {n}', noLabel: 'no label selected',
    state: { idle: 'Idle', starting: 'Starting', printing: 'Printing', stopping: 'Stopping', fault: 'Fault' },
    printStates: { sent: 'sent', printed: 'printed', uncertain: 'uncertain', 'not printed': 'not printed', withdrawn: 'withdrawn' },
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
// Chinese texts take Chinese punctuation, English ones their own.
const paren = (s) => (LANG === 'zh' ? '（' + s + '）' : ' (' + s + ')');
const colon = LANG === 'zh' ? '：' : ': ';
const ROLES = ['viewer', 'operator', 'designer', 'admin'];

const $ = (id) => document.getElementById(id);
const fill = (s, vars) => s.replace(/\{(\w+)\}/g, (_, k) => String(vars[k] ?? ''));

let token = sessionStorage.getItem('marquill-token') || '';
let role = 'viewer';
let status = null;
let streamAbort = null;

function applyTexts() {
  document.documentElement.lang = LANG === 'zh' ? 'zh-CN' : 'en';
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = T[el.dataset.text] ?? el.dataset.text;
  for (const el of document.querySelectorAll('[data-placeholder]')) el.placeholder = T[el.dataset.placeholder];
}

class ApiError extends Error {
  constructor(status, text, field) { super(text); this.status = status; this.field = field; }
}

async function api(method, path, body) {
  const init = { method, headers: { Authorization: 'Bearer ' + token } };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  let res;
  try {
    res = await fetch(path, init);
  } catch (e) {
    throw new ApiError(0, T.noAnswer, null);
  }
  if (res.status === 401) {
    logout(T.badToken);
    throw new ApiError(401, T.badToken, null);
  }
  const type = res.headers.get('Content-Type') || '';
  const data = type.startsWith('application/json') ? await res.json() : await res.blob();
  if (!res.ok) throw new ApiError(res.status, (data && data.error) || String(res.status), data && data.field);
  return data;
}

function may(need) { return ROLES.indexOf(role) >= ROLES.indexOf(need); }

// --- log in and out ----------------------------------------------------------------------------

async function login(t) {
  token = t;
  try {
    const me = await api('GET', '/api/whoami');
    role = me.role;
    sessionStorage.setItem('marquill-token', token);
    $('who').textContent = me.name + paren(T.roles[me.role] || me.role);
    $('login-panel').hidden = true;
    $('main').hidden = false;
    $('logout').hidden = false;
    $('login-error').textContent = '';
    for (const el of document.querySelectorAll('.operator-only')) el.hidden = !may('operator');
    for (const el of document.querySelectorAll('.designer-only')) el.hidden = !may('designer');
    await Promise.all([refreshStatus(), refreshLabels(), refreshPrints(), refreshPools(), refreshPreview()]);
    follow();
  } catch (e) {
    $('login-error').textContent = e.message;
  }
}

function logout(why) {
  token = '';
  sessionStorage.removeItem('marquill-token');
  if (streamAbort) streamAbort.abort();
  streamAbort = null;
  $('main').hidden = true;
  $('logout').hidden = true;
  $('login-panel').hidden = false;
  $('who').textContent = '';
  $('login-error').textContent = why || '';
}

// --- what the station shows --------------------------------------------------------------------

function td(text, cls) {
  const c = document.createElement('td');
  c.textContent = text;
  if (cls) c.className = cls;
  return c;
}

function row(cells, cls) {
  const r = document.createElement('tr');
  if (cls) r.className = cls;
  for (const c of cells) r.append(c instanceof Node ? c : td(c));
  return r;
}

function showStatus(s) {
  status = s;
  const state = $('state');
  state.textContent = T.state[s.state] || s.state;
  state.className = 'state ' + s.state;
  state.dataset.state = s.state;
  $('count').textContent = String(s.count);
  $('planned').textContent = s.planned ? fill(T.of, { n: s.planned }) : '';
  $('label-name').textContent = s.label || T.noLabel;
  $('station-name').textContent = 'Marquill · ' + (s.station || '');
  $('fault').textContent = s.fault || '';
  const running = s.state !== 'idle' && s.state !== 'fault';
  $('start').disabled = running || !s.label || !may('operator');
  $('stop').disabled = !running || !may('operator');
  $('select').disabled = running;

  const machines = $('machines').tBodies[0];
  machines.replaceChildren(...(s.machines || []).map((m) => row([
    String(m.machine), String(m.port), td(m.device + ' ' + (m.open ? T.open : T.closed), m.open ? 'open' : 'closed'),
    String(m.sent), String(m.confirmed), m.lastReply || '']))); 

  const list = $('messages');
  list.replaceChildren(...(s.messages || []).slice().reverse().map((t) => {
    const li = document.createElement('li');
    li.textContent = t;
    return li;
  }));
  showFields(s.fields || {});
}

function showFields(fields) {
  const body = $('fields').tBodies[0];
  const focused = document.activeElement && document.activeElement.dataset.field;
  const rows = [];
  for (const [name, value] of Object.entries(fields)) {
    const existing = body.querySelector(`tr[data-field="${CSS.escape(name)}"]`);
    if (existing && focused === name) { rows.push(existing); continue; }  // leave what is being typed
    const input = document.createElement('input');
    input.value = value;
    input.dataset.field = name;
    input.disabled = !may('operator');
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') setField(name, input.value); });
    const button = document.createElement('button');
    button.textContent = T.set;
    button.hidden = !may('operator');
    button.addEventListener('click', () => setField(name, input.value));
    const r = row([name, td(''), td('')]);
    r.dataset.field = name;
    r.children[1].append(input);
    r.children[2].append(button);
    rows.push(r);
  }
  body.replaceChildren(...rows);
}

async function setField(name, value) {
  $('field-error').textContent = '';
  try {
    const r = await api('PUT', '/api/fields/' + encodeURIComponent(name), { value });
    $('field-error').className = 'note';
    $('field-error').textContent = name + colon + fill(T.fromPrint, { n: r.fromPrint });
    await refreshStatus();
  } catch (e) {
    $('field-error').className = 'error';
    $('field-error').textContent = e.message;
  }
}

async function refreshStatus() { showStatus(await api('GET', '/api/status')); }

async function refreshLabels() {
  const labels = await api('GET', '/api/labels');
  const select = $('labels');
  select.replaceChildren(...labels.map((l) => {
    const o = document.createElement('option');
    o.value = o.textContent = l.name;
    return o;
  }));
  if (status && status.label) select.value = status.label;
}

function printRow(p) {
  let texts = '';
  if (Array.isArray(p.texts)) texts = p.texts.map((t) => (typeof t === 'string' ? t : JSON.stringify(t))).join('  ');
  return row([String(p.print), T.printStates[p.state] || p.state, p.time || '', texts],
             p.state === 'uncertain' ? 'uncertain' : '');
}

async function refreshPrints() {
  const [last, uncertain] = await Promise.all([
    api('GET', '/api/prints?limit=100'), api('GET', '/api/prints?state=uncertain')]);
  $('prints-table').tBodies[0].replaceChildren(...last.slice().reverse().map(printRow));
  $('uncertain').tBodies[0].replaceChildren(...uncertain.map(printRow));
}

async function refreshPools() {
  const pools = await api('GET', '/api/pools');
  $('pools').tBodies[0].replaceChildren(...pools.map((p) => row([p.pool, String(p.free), String(p.uncertain)])));
}

let previewUrl = null;
async function refreshPreview() {
  try {
    const blob = await api('GET', '/api/label/preview.png');
    if (previewUrl) URL.revokeObjectURL(previewUrl);
    previewUrl = URL.createObjectURL(blob);
    $('preview').src = previewUrl;
    $('preview').hidden = false;
    $('preview-error').textContent = '';
  } catch (e) {
    $('preview').hidden = true;
    $('preview-error').textContent = e.status === 401 ? '' : (e.message || T.noPreview);
  }
}

// Many events in a burst (a print a second and more) bring one refresh, not one each.
function later(fn, ms) {
  let timer = null;
  return () => {
    if (timer) return;
    timer = setTimeout(() => { timer = null; fn().catch(() => {}); }, ms);
  };
}
const soonStatus = later(refreshStatus, 200);
const soonPrints = later(refreshPrints, 1000);
const soonPools = later(refreshPools, 1000);
const soonPreview = later(refreshPreview, 300);

function onEvent(name, data) {
  switch (name) {
    case 'status': showStatus(data); break;
    case 'state':
      if (status) showStatus({ ...status, state: data.state });
      soonStatus();
      if (data.state === 'idle' || data.state === 'fault') { soonPrints(); soonPools(); soonPreview(); }
      break;
    case 'sent': soonStatus(); break;
    case 'confirmed':
      soonStatus(); soonPrints(); soonPools();
      break;
    case 'message': soonStatus(); break;
    case 'field': soonStatus(); soonPreview(); break;
    case 'label': soonStatus(); soonPreview(); refreshLabels().catch(() => {}); break;
    case 'ended': soonStatus(); soonPrints(); soonPools(); soonPreview(); break;
  }
}

// The event stream, read with fetch so that the token goes in a header (never in an address);
// taken up again after a break.
async function follow() {
  if (streamAbort) streamAbort.abort();
  const abort = new AbortController();
  streamAbort = abort;
  while (!abort.signal.aborted && token) {
    try {
      const res = await fetch('/api/events', { headers: { Authorization: 'Bearer ' + token }, signal: abort.signal });
      if (res.status === 401) { logout(T.badToken); return; }
      if (!res.ok) throw new Error(String(res.status));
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
          let name = 'message', data = '';
          for (const line of block.split('\n')) {
            if (line.startsWith('event: ')) name = line.slice(7);
            else if (line.startsWith('data: ')) data += line.slice(6);
          }
          if (data) {
            try { onEvent(name, JSON.parse(data)); } catch (e) { /* one bad event is skipped */ }
          }
        }
      }
    } catch (e) {
      if (abort.signal.aborted) return;
    }
    await new Promise((r) => setTimeout(r, 1000));
    refreshStatus().catch(() => {});
  }
}

// --- what the operator does --------------------------------------------------------------------

function confirmThen(text, action) {
  const dialog = $('confirm');
  $('confirm-text').textContent = text;
  const yes = $('confirm-yes'), no = $('confirm-no');
  const close = () => { yes.onclick = no.onclick = null; dialog.close(); };
  yes.onclick = () => { close(); action(); };
  no.onclick = close;
  dialog.showModal();
}

async function act(fn) {
  $('action-error').textContent = '';
  try {
    await fn();
  } catch (e) {
    $('action-error').textContent = e.message + (e.field ? paren(e.field) : '');
  }
}

$('start').addEventListener('click', () => {
  const n = Math.max(0, parseInt($('prints').value, 10) || 0);
  const label = status ? status.label : '';
  confirmThen(fill(n ? T.confirmStartN : T.confirmStart, { n, label }),
              () => act(async () => showStatus(await api('POST', '/api/job/start', n ? { prints: n } : {}))));
});
$('stop').addEventListener('click', () => {
  confirmThen(T.confirmStop, () => act(async () => showStatus(await api('POST', '/api/job/stop', {}))));
});
$('select').addEventListener('click', () => act(async () => {
  await api('POST', '/api/job/select', { label: $('labels').value });
  await refreshStatus();
  await refreshPreview();
}));
$('new-field').addEventListener('submit', (e) => {
  e.preventDefault();
  const name = $('new-field-name').value.trim();
  if (!name) return;
  setField(name, $('new-field-value').value).then(() => {
    $('new-field-name').value = '';
    $('new-field-value').value = '';
  });
});
$('login-form').addEventListener('submit', (e) => {
  e.preventDefault();
  login($('token').value.trim());
});
$('logout').addEventListener('click', () => logout());

applyTexts();
if (token) login(token);
