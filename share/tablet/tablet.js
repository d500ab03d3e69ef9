"use strict";
// The patient's side of a tablet session: one group per screen, each answer sent as it is
// chosen. Answers not yet acknowledged wait in this tab's storage and are sent again, so a
// tablet that sleeps or loses the network loses nothing.
(function () {
  const store = window.sessionStorage;
  const $ = (id) => document.getElementById(id);
  let survey = null;   // { firstName, groups, answers }
  let page = 0;
  let sending = false;
  let retryTimer = null;

  function token() { return store.getItem("token"); }
  function pending() { return JSON.parse(store.getItem("pending") || "{}"); }
  function setPending(p) { store.setItem("pending", JSON.stringify(p)); }

  function show(section) {
    for (const id of ["start", "survey", "done"]) $(id).hidden = id !== section;
  }
  function say(text) { $("message").textContent = text || ""; }
  function status(text) { $("status").textContent = text || ""; }

  function finishWith(text) {
    store.clear();
    survey = null;
    $("thanks").textContent = text;
    say("");
    status("");
    show("done");
  }

  async function call(method, path, body) {
    const headers = { "Content-Type": "application/json" };
    if (token()) headers.Authorization = "Bearer " + token();
    const response = await fetch(path, {
      method, headers, cache: "no-store", credentials: "omit",
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    let data = {};
    try { data = await response.json(); } catch (e) { data = {}; }
    return { status: response.status, data };
  }

  // A session the server no longer knows: ended (thank you) or never ours (the code again).
  function lost(reply) {
    if (reply.status === 410 && reply.data.ended) { finishWith(reply.data.error); return true; }
    if (reply.status === 401 && token()) {
      store.clear();
      show("start");
      say(reply.data.error);
      return true;
    }
    return false;
  }

  function begin(data) {
    survey = data;
    const waiting = pending();
    const answers = survey.answers.split("");
    for (const q in waiting) answers[q - 1] = waiting[q] === "" ? "-" : waiting[q];
    survey.answers = answers;
    page = Math.min(Number(store.getItem("page") || 0), survey.groups.length - 1);
    $("hello").textContent = data.firstName ? "Hello, " + data.firstName + "." : "";
    say("");
    show("survey");
    render();
    flush();
  }

  async function startWith(body) {
    say("");
    let reply;
    try { reply = await call("POST", "/api/start", body); } catch (e) {
      say("The clinic's computer cannot be reached. Please try again.");
      return;
    }
    if (reply.status !== 200) { show("start"); say(reply.data.error || "The code was not accepted."); return; }
    store.setItem("token", reply.data.token);
    store.setItem("page", "0");
    begin(reply.data);
  }

  async function resume() {
    let reply;
    try { reply = await call("GET", "/api/survey"); } catch (e) {
      status("Not connected. Trying again\u2026");
      setTimeout(resume, 2000);
      return;
    }
    if (lost(reply)) return;
    if (reply.status !== 200) { show("start"); say(reply.data.error); return; }
    begin(reply.data);
  }

  function answerOf(n) {
    const a = survey.answers[n - 1];
    return a === "-" ? "" : a;
  }

  function choose(n, value) {
    const now = answerOf(n) === value ? "" : value;   // a second tap clears it
    survey.answers[n - 1] = now === "" ? "-" : now;
    const p = pending();
    p[n] = now;
    setPending(p);
    paint(n);
    flush();
  }

  function paint(n) {
    const row = document.querySelector('li.q[data-q="' + n + '"]');
    if (!row) return;
    for (const b of row.querySelectorAll("button")) b.setAttribute("aria-pressed", String(b.dataset.a === answerOf(n)));
  }

  function render() {
    const group = survey.groups[page];
    $("groupTitle").textContent = group.title;
    $("progress").max = survey.groups.length;
    $("progress").value = page + 1;
    $("pageOf").textContent = "Page " + (page + 1) + " of " + survey.groups.length;
    $("back").disabled = page === 0;
    $("next").textContent = page === survey.groups.length - 1 ? "Finish" : "Next";
    const list = $("questions");
    list.replaceChildren();
    for (const q of group.questions) {
      const row = document.createElement("li");
      row.className = "q";
      row.dataset.q = q.n;
      const text = document.createElement("span");
      text.className = "text";
      text.id = "q" + q.n;
      text.textContent = q.n + ". " + q.text;
      const choices = document.createElement("span");
      choices.className = "choices";
      choices.setAttribute("role", "group");
      choices.setAttribute("aria-labelledby", text.id);
      for (const value of ["0", "1", "2", "3"]) {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = value;
        b.dataset.a = value;
        b.dataset.q = q.n;
        b.addEventListener("click", () => choose(q.n, value));
        choices.appendChild(b);
      }
      row.append(text, choices);
      list.appendChild(row);
      paint(q.n);
    }
    store.setItem("page", String(page));
    window.scrollTo(0, 0);
    $("groupTitle").focus();
  }

  async function flush() {
    if (sending || !token()) return;
    const p = pending();
    const keys = Object.keys(p);
    if (keys.length === 0) { status(survey ? "All answers saved." : ""); return; }
    sending = true;
    status("Saving\u2026");
    const n = keys[0];
    const value = p[n];
    let reply = null;
    try { reply = await call("POST", "/api/answer", { q: Number(n), a: value }); } catch (e) { reply = null; }
    sending = false;
    if (reply && lost(reply)) return;
    if (reply && (reply.status === 200 || reply.status === 400)) {
      const now = pending();
      if (now[n] === value) delete now[n];   // unless the patient changed it meanwhile
      setPending(now);
      if (reply.status === 400) say(reply.data.error);
      flush();
      return;
    }
    status("Not connected. Your answers are kept on this tablet and will be sent.");
    clearTimeout(retryTimer);
    retryTimer = setTimeout(flush, 2000);
  }

  async function finish() {
    if (Object.keys(pending()).length > 0) {
      status("Saving your last answers\u2026");
      flush();
      setTimeout(finish, 500);
      return;
    }
    let reply;
    try { reply = await call("POST", "/api/finish"); } catch (e) {
      status("Not connected. Trying again\u2026");
      setTimeout(finish, 2000);
      return;
    }
    if (lost(reply)) return;
    finishWith(reply.data.message);
  }

  async function watch() {
    if (token() && survey) {
      try {
        const reply = await call("GET", "/api/status");
        lost(reply);
      } catch (e) { /* the next look will tell */ }
    }
    setTimeout(watch, 5000);
  }

  $("codeForm").addEventListener("submit", (event) => {
    event.preventDefault();
    const code = $("code").value.trim();
    if (!/^[0-9]{6}$/.test(code)) { say("The code has six digits."); return; }
    startWith({ code });
  });
  $("back").addEventListener("click", () => { if (page > 0) { page--; render(); } });
  $("next").addEventListener("click", () => {
    if (page < survey.groups.length - 1) { page++; render(); } else { finish(); }
  });
  // Keyboard: 0 to 3 answer the question whose buttons have the focus; Delete or Backspace clears it.
  document.addEventListener("keydown", (event) => {
    const b = event.target.closest && event.target.closest("li.q button");
    if (!b || !survey) return;
    const n = Number(b.dataset.q);
    if (/^[0-3]$/.test(event.key)) {
      if (answerOf(n) !== event.key) choose(n, event.key);
      event.preventDefault();
    } else if (event.key === "Delete" || event.key === "Backspace") {
      if (answerOf(n) !== "") choose(n, answerOf(n));
      event.preventDefault();
    }
  });
  window.addEventListener("online", flush);

  const fragment = new URLSearchParams(window.location.hash.slice(1));
  const key = fragment.get("k");
  if (key) {
    // The link works once: out of the address bar and the history before it is used.
    history.replaceState(null, "", window.location.pathname);
    store.clear();
    startWith({ key });
  } else if (token()) {
    resume();
  } else {
    show("start");
  }
  watch();
})();
