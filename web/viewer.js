// The viewer's page: the archive table, the curves (uPlot), the ranges picked
// by hand and the downloads. Every number of an analysis comes from the
// server's analysis API; the page only draws what it is given.
"use strict";

const COLOURS = ["#1f5fbf", "#d0542a", "#2a9d4a", "#8e44ad", "#b8860b", "#00838f", "#c2185b"];
const LABELS = {
  HeaderInt0: "Header word 0", HeaderInt1: "Header word 1", HeaderInt2: "Header word 2",
  TMAmode: "Sensitivity mode", Ch0RecSCALE: "Recorder scale, channel 0",
  Ch1RecSCALE: "Recorder scale, channel 1", Ch2RecSCALE: "Recorder scale, channel 2",
  Ch3RecSCALE: "Recorder scale, channel 3", TMAinitialLength: "Initial length (µm)",
  SamplingTime: "Sampling time (0.1 s)", RecorderDerivativeTime: "Recorder derivative time code",
  HeatingCoolingRate: "Heating or cooling rate", HeatingCoolingRateUnit: "Rate unit code",
  TargetTemperature: "Target temperature (0.1 K)", HoldTime: "Hold time",
  HoldTimeUnit: "Hold time unit code", MeasDataPoint: "Samples measured",
  MeasMode: "Measurement mode", SampleName: "Sample name", SampleSize: "Sample size",
  SamplePan: "Sample pan", Atmosphere: "Atmosphere", HcRateNum: "Rate (number)",
  SamplingInterval: "Sampling interval (s)", MeasuredDate: "Date measured",
  MeasuredTime: "Time measured", Ch1ExpRange: "Expansion range, channel 1",
  Ch2ExpRange: "Expansion range, channel 2", OperaterName: "Operator",
  MeasFileName: "Measurement file", BlankFileName: "Blank file",
  StandardSampleName: "Standard sample", comments: "Comments",
  TMAstandardSampleCODE: "Standard sample code", DataDiskName: "Data disk",
  UsedSystemVer: "System version",
};

const state = {
  datasets: [], sortKey: "path", sortDown: false,
  open: [],        // ids shown, the first is the one analysed
  x: "K", y: "dl", cte: [], below: null, above: null, auto: false, zoom: null,
  segment: "",     // the analysis's segment= ("" for the first heating)
};
let chart = null;
const ticked = new Set();  // data sets ticked for comparing
let curves = [];   // {id, name, t, dl, time, l0, alpha: {t, a} once asked}
let segments = []; // the analysed data set's, as the analysis lists them
let construction = null;
let analysisShown = null;

const $ = (id) => document.getElementById(id);

function setStatus(text) { $("status").textContent = text; }

async function getText(url) {
  const response = await fetch(url, { credentials: "same-origin" });
  if (!response.ok) {
    const body = await response.json().catch(() => ({ error: response.statusText }));
    throw new Error(body.error);
  }
  return response.text();
}

async function getJson(url) {
  const response = await fetch(url, { credentials: "same-origin" });
  const body = await response.json().catch(() => ({ error: "not JSON" }));
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

// The samples as three columns of singles after their count (samples?format=f32).
async function getColumns(url) {
  const response = await fetch(url, { credentials: "same-origin" });
  if (!response.ok) {
    const body = await response.json().catch(() => ({ error: response.statusText }));
    throw new Error(body.error);
  }
  const bytes = await response.arrayBuffer();
  const n = new DataView(bytes).getUint32(0, true);
  // Drawn from as they come: copying them into plain arrays took as long as the fetch.
  const column = (i) => new Float64Array(new Float32Array(bytes, 4 + i * 4 * n, n));
  return { time: column(0), temperature: column(1), length: column(2) };
}

function apiPath(id, product) {
  return "api/datasets/" + id.split("/").map(encodeURIComponent).join("/") + "/" + product;
}

// ---- the address holds the state ----

function writeAddress() {
  const p = new URLSearchParams();
  if (state.open.length) p.set("ds", state.open.join("|"));
  if (state.x !== "K") p.set("x", state.x);
  if (state.y !== "dl") p.set("y", state.y);
  for (const r of state.cte) p.append("cte", r);
  if (state.below) p.set("below", state.below);
  if (state.above) p.set("above", state.above);
  if (state.auto) p.set("auto", "1");
  if (state.segment) p.set("segment", state.segment);
  if (state.zoom) p.set("zoom", state.zoom.map(String).join(","));
  const hash = "#" + p.toString();
  if (location.hash !== hash) history.replaceState(null, "", hash);
}

function readAddress() {
  const p = new URLSearchParams(location.hash.slice(1));
  state.open = p.get("ds") ? p.get("ds").split("|") : [];
  state.x = ["K", "C", "time"].includes(p.get("x")) ? p.get("x") : "K";
  state.y = ["strain", "alpha"].includes(p.get("y")) ? p.get("y") : "dl";
  if (state.y === "alpha" && state.x === "time") state.x = "K";
  state.segment = /^(cooling|all|[0-9]{1,4})$/.test(p.get("segment") || "") ? p.get("segment") : "";
  state.cte = p.getAll("cte");
  state.below = p.get("below");
  state.above = p.get("above");
  state.auto = p.get("auto") === "1";
  const zoom = (p.get("zoom") || "").split(",").map(Number);
  state.zoom = zoom.length === 4 && zoom.every(Number.isFinite) ? zoom : null;
}

// ---- the archive ----

function cellText(set, key) {
  const value = set[key];
  if (value === null || value === undefined) return "";
  if (key === "heating_rate" && set.heating_rate_unit) return value + " " + set.heating_rate_unit;
  return String(value);
}

const ARCHIVE_PAGE = 200;  // rows made at a time: the rest as the table is scrolled
let archiveRows = [];       // the data sets that pass the filter, in the table's order
let archiveMade = 0;
let moreRows = null;

function archiveKeys() {
  return [...document.querySelectorAll("#archive-table th[data-key]")].map((th) => th.dataset.key);
}

function rowOf(set, keys) {
  const tr = document.createElement("tr");
  tr.dataset.id = set.id;
  const tick = document.createElement("td");
  const box = document.createElement("input");
  box.type = "checkbox";
  box.className = "tick";
  box.checked = ticked.has(set.id);
  box.setAttribute("aria-label", "compare " + set.id);
  tick.appendChild(box);
  tr.appendChild(tick);
  for (const key of keys) {
    const td = document.createElement("td");
    td.textContent = set.error && key === "sample_name" ? "(" + set.error + ")" : cellText(set, key);
    tr.appendChild(td);
  }
  return tr;
}

function makeMoreRows() {
  const keys = archiveKeys();
  const rows = document.createDocumentFragment();
  const end = Math.min(archiveRows.length, archiveMade + ARCHIVE_PAGE);
  for (; archiveMade < end; archiveMade++) rows.appendChild(rowOf(archiveRows[archiveMade], keys));
  const body = document.querySelector("#archive-table tbody");
  body.appendChild(rows);
  if (moreRows) moreRows.disconnect();
  if (archiveMade < archiveRows.length) {
    moreRows = new IntersectionObserver((seen) => {
      if (seen.some((e) => e.isIntersecting)) makeMoreRows();
    }, { root: document.querySelector("#archive .scroll"), rootMargin: "400px" });
    moreRows.observe(body.lastElementChild);
  }
}

function renderArchive() {
  const numeric = new Set([...document.querySelectorAll("#archive-table th[data-numeric]")].map((th) => th.dataset.key));
  const k = state.sortKey;
  const words = $("filter").value.toLowerCase().split(/\s+/).filter(Boolean);
  archiveRows = state.datasets.filter((set) => words.every((w) => set.filterText.includes(w)));
  const collator = new Intl.Collator();
  archiveRows.sort((a, b) => {
    const order = numeric.has(k) ? (Number(a[k]) || 0) - (Number(b[k]) || 0)
                                 : collator.compare(cellText(a, k), cellText(b, k));
    return state.sortDown ? -order : order;
  });
  document.querySelector("#archive-table tbody").replaceChildren();
  archiveMade = 0;
  makeMoreRows();
  for (const th of document.querySelectorAll("#archive-table th[data-key]")) {
    th.classList.toggle("asc", th.dataset.key === k && !state.sortDown);
    th.classList.toggle("desc", th.dataset.key === k && state.sortDown);
  }
  $("count").textContent = archiveRows.length + " of " + state.datasets.length + " data sets";
}

function applyFilter() {
  renderArchive();
}

async function loadArchive() {
  performance.mark("archive-request");
  const list = await getJson("api/datasets");
  performance.mark("archive-fetched");
  state.datasets = list.datasets;
  const keys = archiveKeys();
  for (const set of state.datasets) set.filterText = keys.map((key) => cellText(set, key)).join("\u0001").toLowerCase();
  renderArchive();
  performance.mark("archive-shown");
}

// ---- the curve ----

function xOf(curve) {
  if (state.x === "time") return curve.time;
  const t = state.y === "alpha" ? curve.alpha.t : curve.t;
  return state.x === "C" ? Float64Array.from(t, (v) => v - 273.15) : t;
}

function yOf(curve) {
  if (state.y === "alpha") return curve.alpha.a;
  return state.y === "strain" && curve.l0 > 0 ? Float64Array.from(curve.dl, (v) => v / curve.l0) : curve.dl;
}

// alpha(T) of each curve over the segment analysed, as `keldran analyze
// --alpha` gives it: rows without a value are left out.
async function loadAlpha() {
  const query = state.segment ? "&segment=" + encodeURIComponent(state.segment) : "";
  await Promise.all(curves.map(async (c) => {
    c.alpha = { t: [], a: [], error: "" };
    try {
      const rows = (await getText(apiPath(c.id, "analysis") + "?alpha=1" + query)).split("\n").slice(1);
      for (const row of rows) {
        const [t, a] = row.split(",");
        if (a) { c.alpha.t.push(Number(t)); c.alpha.a.push(Number(a)); }
      }
    } catch (e) {
      c.alpha.error = c.name + ": " + e.message;
    }
  }));
  $("analysis-error").textContent = curves.map((c) => c.alpha.error).filter(Boolean).join("; ");
}

// A temperature in the unit of the x axis as the text the API reads.
function temperatureText(value) {
  return state.x === "C" ? value + "C" : String(value);
}

function rangeInAxisUnit(text) {
  // The stored ranges carry their unit ("310:370" in K, "36.85C:96.85C" in °C).
  return text.split(":").map((t) => t.endsWith("C") ? Number(t.slice(0, -1)) + 273.15 : Number(t));
}

function kelvinToAxis(k) { return state.x === "C" ? k - 273.15 : k; }

function lineY(slope, intercept, kelvin, curve) {
  const dl = slope * kelvin + intercept;
  return state.y === "strain" && curve.l0 > 0 ? dl / curve.l0 : dl;
}

function drawOverlays(u) {
  if (state.x === "time" || !curves.length) return;
  const ctx = u.ctx;
  const box = u.bbox;
  const main = curves[0];
  const px = (x) => u.valToPos(x, "x", true);
  const py = (y) => u.valToPos(y, "y", true);
  ctx.save();
  ctx.beginPath();
  ctx.rect(box.left, box.top, box.width, box.height);
  ctx.clip();
  const shade = (range, colour) => {
    const [a, b] = rangeInAxisUnit(range).map(kelvinToAxis);
    ctx.fillStyle = colour;
    ctx.fillRect(px(a), box.top, px(b) - px(a), box.height);
  };
  state.cte.forEach((r) => shade(r, "rgba(31,95,191,0.12)"));
  if (state.below) shade(state.below, "rgba(42,157,74,0.12)");
  if (state.above) shade(state.above, "rgba(208,84,42,0.12)");
  const line = (slope, intercept, fromK, toK, colour, dash) => {
    if (slope === null || intercept === null) return;
    ctx.strokeStyle = colour;
    ctx.setLineDash(dash);
    ctx.lineWidth = 1.5 * devicePixelRatio;
    ctx.beginPath();
    ctx.moveTo(px(kelvinToAxis(fromK)), py(lineY(slope, intercept, fromK, main)));
    ctx.lineTo(px(kelvinToAxis(toK)), py(lineY(slope, intercept, toK, main)));
    ctx.stroke();
  };
  drawSegmentBounds(u, ctx, box);
  if (construction && state.y !== "alpha") {
    for (const c of construction.cte) line(c.slope_um_per_K, c.intercept_um, c.from_K, c.to_K, "#1f5fbf", []);
    const tg = construction.tg;
    // The automatic fit gives every transition found; tangents give one.
    const found = tg && state.auto && tg.transitions && tg.transitions.length ? tg.transitions : tg ? [tg] : [];
    let lo = Infinity, hi = -Infinity;
    for (let i = 0; i < main.t.length; i++) { lo = Math.min(lo, main.t[i]); hi = Math.max(hi, main.t[i]); }
    for (const t of found) {
      line(t.slope_below_um_per_K, t.intercept_below_um, lo, hi, "#2a9d4a", [6, 4]);
      line(t.slope_above_um_per_K, t.intercept_above_um, lo, hi, "#d0542a", [6, 4]);
      if (t.tg_K === null) continue;
      ctx.setLineDash([2, 3]);
      ctx.strokeStyle = "#000";
      const x = px(kelvinToAxis(t.tg_K));
      ctx.beginPath();
      ctx.moveTo(x, box.top);
      ctx.lineTo(x, box.top + box.height);
      ctx.stroke();
      ctx.fillStyle = "#000";
      ctx.textAlign = "left";
      ctx.font = 11 * devicePixelRatio + "px system-ui, sans-serif";
      ctx.fillText("Tg " + t.tg_K + " K", x + 3 * devicePixelRatio, box.top + box.height - 6 * devicePixelRatio);
    }
  }
  ctx.restore();
}

// The sample nearest a time, the times rising.
function sampleAt(times, seconds) {
  let lo = 0, hi = times.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (times[mid] < seconds) lo = mid + 1; else hi = mid;
  }
  return lo;
}

function segmentName(s) {
  return s.index + " " + s.kind;
}

// Where each segment after the first begins: a line across the plot on the
// time axis, a mark on the curve on the temperature axis.
function drawSegmentBounds(u, ctx, box) {
  const main = curves[0];
  if (!main || segments.length < 2 || state.y === "alpha") return;
  ctx.setLineDash([3, 3]);
  ctx.strokeStyle = "#777";
  ctx.fillStyle = "#555";
  ctx.lineWidth = devicePixelRatio;
  ctx.font = 11 * devicePixelRatio + "px system-ui, sans-serif";
  const ys = yOf(main);
  for (const s of segments.slice(1)) {
    const i = sampleAt(main.time, s.from_s);
    const x = u.valToPos(state.x === "time" ? main.time[i] : xOf(main)[i], "x", true);
    const y = u.valToPos(ys[i], "y", true);
    ctx.beginPath();
    if (state.x === "time") { ctx.moveTo(x, box.top); ctx.lineTo(x, box.top + box.height); }
    else { ctx.moveTo(x, y - 12 * devicePixelRatio); ctx.lineTo(x, y + 12 * devicePixelRatio); }
    ctx.stroke();
    const above = y - 14 * devicePixelRatio;
    const labelY = state.x === "time" ? box.top + 12 * devicePixelRatio
      : above < box.top + 12 * devicePixelRatio ? y + 24 * devicePixelRatio : above;
    const nearRight = x > box.left + box.width * 0.85;
    ctx.textAlign = nearRight ? "right" : "left";
    ctx.fillText(segmentName(s), x + (nearRight ? -3 : 3) * devicePixelRatio, labelY);
  }
}

function nearestSample(u) {
  const main = curves[0];
  if (!main || u.cursor.left < 0) return -1;
  const xs = u.data[1][0], ys = u.data[1][1];
  const cx = u.cursor.left, cy = u.cursor.top;
  let best = -1, bestD = Infinity;
  for (let i = 0; i < xs.length; i++) {
    const dx = u.valToPos(xs[i], "x") - cx, dy = u.valToPos(ys[i], "y") - cy;
    const d = dx * dx + dy * dy;
    if (d < bestD) { bestD = d; best = i; }
  }
  return best;
}

// The shortest text that reads back to the same single, as the exports write it.
function singleText(v) {
  for (let p = 1; p < 9; p++) {
    const text = String(Number(v.toPrecision(p)));
    if (Math.fround(Number(text)) === v) return text;
  }
  return String(Number(v.toPrecision(9)));
}

function showReadout(u) {
  const i = nearestSample(u);
  const main = curves[0];
  if (i < 0) { $("readout").textContent = "\u00a0"; return; }
  if (state.y === "alpha") {
    const t = main.alpha.t[i];
    $("readout").textContent = "T " + t + " K (" + (t - 273.15).toFixed(2) + " \u00b0C)   alpha " +
      main.alpha.a[i].toPrecision(6) + " ppm/K";
    return;
  }
  $("readout").textContent = "sample " + (i + 1) + "   T " + singleText(main.t[i]) + " K (" +
    (main.t[i] - 273.15).toFixed(2) + " \u00b0C)   dL " + singleText(main.dl[i]) + " \u00b5m   time " +
    singleText(main.time[i]) + " s";
}

function rounded(value) {
  return Math.round(value * 100) / 100;
}

function onSelect(u) {
  if (u.select.width < 2) return;
  const x0 = u.posToVal(u.select.left, "x"), x1 = u.posToVal(u.select.left + u.select.width, "x");
  const tool = document.querySelector("input[name=tool]:checked").value;
  if (tool === "zoom") {
    const y1 = u.posToVal(u.select.top, "y"), y0 = u.posToVal(u.select.top + u.select.height, "y");
    state.zoom = [x0, x1, y0, y1];
    applyZoom();
  } else if (state.x !== "time") {
    const range = temperatureText(rounded(x0)) + ":" + temperatureText(rounded(x1));
    if (tool === "cte") state.cte.push(range);
    if (tool === "below") state.below = range;
    if (tool === "above") state.above = range;
    if (tool !== "cte") state.auto = false;
    $("auto-tg").checked = state.auto;
    analyse();
  }
  u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
  writeAddress();
}

// The view's ranges: the zoom in the address, else every curve with a margin.
function viewLimits(data) {
  if (state.zoom) return { x: [state.zoom[0], state.zoom[1]], y: [state.zoom[2], state.zoom[3]] };
  const lim = (k) => {
    let lo = Infinity, hi = -Infinity;
    for (const s of data.slice(1)) {
      const values = s[k];  // indexed: for-of over a typed array is three times slower
      for (let i = 0; i < values.length; i++) {
        const v = values[i];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
    }
    const pad = (hi - lo) * 0.03 || 1;
    return [lo - pad, hi + pad];
  };
  return { x: lim(0), y: lim(1) };
}

function applyZoom() {
  if (!chart) return;
  const limits = viewLimits(chart.data);
  chart.batch(() => {
    chart.setScale("x", { min: limits.x[0], max: limits.x[1] });
    chart.setScale("y", { min: limits.y[0], max: limits.y[1] });
  });
}

function wheelZoom(u) {
  u.over.addEventListener("wheel", (e) => {
    e.preventDefault();
    const factor = e.deltaY < 0 ? 0.8 : 1.25;
    const cx = u.posToVal(e.offsetX, "x"), cy = u.posToVal(e.offsetY, "y");
    const sx = u.scales.x, sy = u.scales.y;
    state.zoom = [cx - (cx - sx.min) * factor, cx + (sx.max - cx) * factor,
                  cy - (cy - sy.min) * factor, cy + (sy.max - cy) * factor];
    applyZoom();
    writeAddress();
  }, { passive: false });
  // Pan: drag with the middle button or with Shift held.
  u.over.addEventListener("mousedown", (e) => {
    if (e.button !== 1 && !e.shiftKey) return;
    e.preventDefault();
    e.stopPropagation();
    const start = [e.clientX, e.clientY, u.scales.x.min, u.scales.x.max, u.scales.y.min, u.scales.y.max];
    const move = (m) => {
      const dx = (m.clientX - start[0]) / u.over.clientWidth * (start[3] - start[2]);
      const dy = (m.clientY - start[1]) / u.over.clientHeight * (start[5] - start[4]);
      state.zoom = [start[2] - dx, start[3] - dx, start[4] + dy, start[5] + dy];
      applyZoom();
    };
    const up = () => { removeEventListener("mousemove", move); removeEventListener("mouseup", up); writeAddress(); };
    addEventListener("mousemove", move);
    addEventListener("mouseup", up);
  }, true);
}

function drawChart() {
  const holder = $("chart");
  if (chart) { chart.destroy(); chart = null; }
  const xLabel = state.x === "time" ? "time (s)" : state.x === "C" ? "temperature (\u00b0C)" : "temperature (K)";
  const yLabel = state.y === "strain" ? "strain (dL/L0)"
    : state.y === "alpha" ? "alpha (ppm/K)" : "length change (\u00b5m)";
  const series = [{}];
  const data = [null];
  curves.forEach((c, i) => {
    series.push({
      label: c.name, stroke: COLOURS[i % COLOURS.length], width: 1,
      facets: [{ scale: "x", auto: false }, { scale: "y", auto: false }],
      paths: uPlot.paths.linear(), points: { show: false },
    });
    data.push([xOf(c), yOf(c)]);
  });
  const limits = viewLimits(data);
  const options = {
    mode: 2, width: Math.max(400, holder.clientWidth || 900), height: 460,
    legend: { show: curves.length > 1, live: false },
    // Drawn once, at the view's ranges: no redraw for the first zoom.
    scales: { x: { time: false, auto: false, range: limits.x }, y: { auto: false, range: limits.y } },
    axes: [{ label: xLabel }, { label: yLabel, size: 70 }],
    series,
    cursor: { drag: { x: true, y: true, setScale: false }, points: { show: false } },
    hooks: { setSelect: [onSelect], draw: [drawOverlays], setCursor: [showReadout] },
  };
  chart = new uPlot(options, data, holder);
  wheelZoom(chart);
}

async function openCurves() {
  performance.mark("curve-click");
  const wanted = state.open.slice();
  const loading = Promise.all(wanted.map(async (id) => {
    const set = state.datasets.find((d) => d.id === id) || { id };
    // The samples first: asked together, the two answers shared one connection.
    const s = await getColumns(apiPath(id, "samples") + "?format=f32");
    const metadata = getJson(apiPath(id, "metadata"));
    const curve = { id, name: (set.sample_name || id) + " (" + id + ")", t: s.temperature,
                    dl: s.length, time: s.time, l0: 0, meta: {} };
    // The metadata is waited for only where it is drawn from: L0 for the strain.
    curve.metaReady = metadata.then((meta) => { curve.meta = meta; curve.l0 = meta.header.TMAinitialLength; },
                                    (e) => { curve.meta = { error: e.message }; });
    return curve;
  }));
  // The page's layout is redone while the samples are on their way.
  $("archive").classList.add("away");
  $("curve").hidden = false;
  const loaded = await loading;
  if (state.y === "strain") await Promise.all(loaded.map((c) => c.metaReady));
  performance.mark("curve-fetched");
  curves = loaded;
  $("title").textContent = curves.map((c) => c.name).join(", ");
  $("x-axis").value = state.x;
  $("y-axis").value = state.y;
  $("segment").value = state.segment;
  $("auto-tg").checked = state.auto;
  if (state.y === "alpha") await loadAlpha();
  drawChart();
  performance.mark("curve-drawn");
  performance.measure("curve", "curve-click", "curve-drawn");
  showParameters();
  showDownloads();
  analyse();
  loadSegments();
}

// The run's segments, as the analysis lists them, for the marks and the choice.
async function loadSegments() {
  const main = curves[0];
  segments = [];
  try {
    segments = (await getJson(apiPath(main.id, "analysis"))).segments || [];
  } catch (e) {
    // A run that cannot be analysed still draws; the analysis says why.
  }
  if (main !== curves[0]) return;
  const choice = $("segment");
  for (const option of [...choice.options].slice(3)) option.remove();
  for (const s of segments) {
    const option = document.createElement("option");
    option.value = String(s.index);
    option.textContent = segmentName(s);
    choice.appendChild(option);
  }
  choice.value = state.segment;
  $("segments").textContent = segments.length ? "Segments: " + segments.map((s) =>
    segmentName(s) + " " + s.from_s + "\u2013" + s.to_s + " s (" + s.from_K.toFixed(2) + "\u2013" +
    s.to_K.toFixed(2) + " K)").join("; ") : "";
  chart && chart.redraw();
}

function analysisQuery() {
  const p = new URLSearchParams();
  for (const r of state.cte) p.append("cte", r);
  if (state.auto) p.set("tg", "auto");
  else if (state.below && state.above) p.set("tg", state.below + "," + state.above);
  if (state.segment && p.toString()) p.set("segment", state.segment);
  return p;
}

async function analyse() {
  writeAddress();
  showDownloads();
  const main = curves[0];
  if (!main) return;
  const query = analysisQuery();
  $("analysis-error").textContent = "";
  if (!query.toString()) {
    construction = null;
    analysisShown = null;
    showResults();
    chart && chart.redraw();
    return;
  }
  try {
    const [result, lines] = await Promise.all([
      getJson(apiPath(main.id, "analysis") + "?" + query),
      getJson(apiPath(main.id, "construction") + "?" + query),
    ]);
    analysisShown = result;
    construction = lines;
  } catch (e) {
    analysisShown = null;
    construction = null;
    $("analysis-error").textContent = e.message;
  }
  showResults();
  chart && chart.redraw();
}

function td(text) {
  const cell = document.createElement("td");
  cell.textContent = text === null || text === undefined ? "\u2013" : String(text);
  return cell;
}

function showResults() {
  const body = document.querySelector("#cte-table tbody");
  const rows = document.createDocumentFragment();
  state.cte.forEach((range, i) => {
    const r = analysisShown && analysisShown.cte ? analysisShown.cte[i] : null;
    const tr = document.createElement("tr");
    tr.className = "cte-row";
    const rangeCell = td(range);
    rangeCell.className = "cte-range";
    tr.appendChild(rangeCell);
    const fit = td(r ? r.fit_ppm_per_K : null);
    fit.className = "cte-fit";
    tr.appendChild(fit);
    tr.appendChild(td(r ? r.r2 : null));
    tr.appendChild(td(r ? r.secant_ppm_per_K : null));
    tr.appendChild(td(r ? r.samples : null));
    const cell = document.createElement("td");
    const remove = document.createElement("button");
    remove.textContent = "remove";
    remove.addEventListener("click", () => { state.cte.splice(i, 1); analyse(); });
    cell.appendChild(remove);
    if (r && r.error) cell.appendChild(document.createTextNode(" " + r.error));
    tr.appendChild(cell);
    rows.appendChild(tr);
  });
  body.replaceChildren(rows);
  const tg = analysisShown ? analysisShown.tg : null;
  const parts = [];
  if (state.below) parts.push("below " + state.below);
  if (state.above) parts.push("above " + state.above);
  let text = state.auto ? "Tg (automatic): " : "Tg by tangents" + (parts.length ? " (" + parts.join(", ") + ")" : "") + ": ";
  const found = state.auto && tg && tg.transitions && tg.transitions.length ? tg.transitions : null;
  if (found) text += found.map((t) => t.tg_K + " K (" + t.tg_C + " \u00b0C)").join("; ");
  else if (tg && tg.tg_K !== null && tg.tg_K !== undefined) text += tg.tg_K + " K (" + tg.tg_C + " \u00b0C)";
  else if (tg && tg.error) text += tg.error;
  else text += state.auto || (state.below && state.above) ? "\u2013" : "drag the two ranges";
  $("tg-result").textContent = text;
  $("tg-result").dataset.tgK = tg && tg.tg_K !== null && tg.tg_K !== undefined ? String(tg.tg_K) : "";
  $("tg-result").dataset.transitions = found ? found.map((t) => String(t.tg_K)).join(",") : "";
}

function link(text, href) {
  const a = document.createElement("a");
  a.textContent = text;
  a.href = href;
  a.setAttribute("download", "");
  return a;
}

function showDownloads() {
  const main = curves[0];
  const holder = $("downloads");
  if (!main) { holder.replaceChildren(); return; }
  const view = analysisQuery();
  if (state.x === "time") { view.delete("cte"); view.delete("tg"); view.set("x", "time"); }
  if (state.x === "C") view.set("celsius", "1");
  if (state.y !== "dl") view.set("y", state.y);
  if (state.y === "alpha") {
    view.delete("cte"); view.delete("tg");
    if (state.segment) view.set("segment", state.segment);
  }
  // The picture lays every compared data set over the first, as plot does.
  for (const c of curves.slice(1)) view.append("with", c.id);
  const q = view.toString() ? "?" + view : "";
  const items = [
    ["TMA (layout 1)", apiPath(main.id, "export.tma") + "?layout=1"],
    ["TMA (layout 2)", apiPath(main.id, "export.tma") + "?layout=2"],
    ["CSV", apiPath(main.id, "export.csv")],
    ["XLSX", apiPath(main.id, "export.xlsx")],
    ["JSON", apiPath(main.id, "export.json")],
    ["SVG", apiPath(main.id, "plot.svg") + q],
    ["PNG", apiPath(main.id, "plot.png") + q],
    ["PDF", apiPath(main.id, "plot.pdf") + q],
  ];
  const span = document.createElement("span");
  span.textContent = "Download:";
  holder.replaceChildren(span, ...items.map(([t, h]) => link(t, h)));
}

async function showParameters() {
  const main = curves[0];
  await main.metaReady;
  try {
    const report = await getJson(apiPath(main.id, "report"));
    $("report").textContent = report.lines.join("\n");
  } catch (e) {
    $("report").textContent = e.message;
  }
  const rows = document.createDocumentFragment();
  for (const [field, value] of Object.entries(main.meta.header || {})) {
    const tr = document.createElement("tr");
    tr.append(td(field), td(LABELS[field] || ""), td(value));
    rows.appendChild(tr);
  }
  for (const [field, value] of Object.entries(main.meta.quantities || {})) {
    const tr = document.createElement("tr");
    tr.append(td(field), td(field.replace(/_/g, " ")), td(value));
    rows.appendChild(tr);
  }
  document.querySelector("#metadata tbody").replaceChildren(rows);
}

function showArchive() {
  state.open = [];
  curves = [];
  if (chart) { chart.destroy(); chart = null; }
  $("curve").hidden = true;
  $("archive").classList.remove("away");
  writeAddress();
}

function wire() {
  $("filter").addEventListener("input", applyFilter);
  document.querySelector("#archive-table thead").addEventListener("click", (e) => {
    const th = e.target.closest("th[data-key]");
    if (!th) return;
    state.sortDown = state.sortKey === th.dataset.key ? !state.sortDown : false;
    state.sortKey = th.dataset.key;
    renderArchive();
  });
  document.querySelector("#archive-table tbody").addEventListener("click", (e) => {
    const tr = e.target.closest("tr");
    if (!tr) return;
    if (e.target.classList.contains("tick")) {
      if (e.target.checked) ticked.add(tr.dataset.id);
      else ticked.delete(tr.dataset.id);
      $("compare").disabled = ticked.size < 1;
      return;
    }
    state.open = [tr.dataset.id];
    state.cte = []; state.below = null; state.above = null; state.auto = false; state.zoom = null;
    state.segment = "";
    writeAddress();
    openCurves().catch((err) => setStatus(err.message));
  });
  $("compare").addEventListener("click", () => {
    state.open = [...ticked];
    state.zoom = null;
    writeAddress();
    openCurves().catch((err) => setStatus(err.message));
  });
  $("back").addEventListener("click", showArchive);
  $("x-axis").addEventListener("change", () => {
    state.x = $("x-axis").value; state.zoom = null;
    if (state.y === "alpha" && state.x === "time") { state.y = "dl"; $("y-axis").value = "dl"; }
    drawChart(); analyse();
  });
  $("y-axis").addEventListener("change", async () => {
    state.y = $("y-axis").value; state.zoom = null;
    // alpha(T) is a function of temperature only.
    if (state.y === "alpha" && state.x === "time") { state.x = "K"; $("x-axis").value = "K"; }
    if (state.y === "alpha") await loadAlpha();
    if (state.y === "strain") await Promise.all(curves.map((c) => c.metaReady));
    drawChart(); writeAddress(); showDownloads();
  });
  $("segment").addEventListener("change", async () => {
    state.segment = $("segment").value;
    if (state.y === "alpha") { await loadAlpha(); drawChart(); }
    analyse();
  });
  $("auto-tg").addEventListener("change", () => { state.auto = $("auto-tg").checked; analyse(); });
  $("reset").addEventListener("click", () => { state.zoom = null; applyZoom(); writeAddress(); });
  $("clear").addEventListener("click", () => {
    state.cte = []; state.below = null; state.above = null; state.auto = false;
    $("auto-tg").checked = false;
    analyse();
  });
  addEventListener("resize", () => chart && chart.setSize({ width: Math.max(400, $("chart").clientWidth), height: 460 }));
}

async function start() {
  wire();
  readAddress();
  try {
    await loadArchive();
    setStatus("");
    if (state.open.length) await openCurves();
  } catch (e) {
    setStatus(e.message);
  }
}

start();
