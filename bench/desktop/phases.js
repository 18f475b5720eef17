// Run in the main window by the test build (ONDALUME_DESKTOP_TEST_SCRIPT): once the page's first
// frame is marked, writes the start-up marks to the console as epoch milliseconds, beside the
// navigation's own moments (the document's arrival, the end of its parsing, DOMContentLoaded,
// the load event) and WebKit's first contentful paint where it reports one.
(function report() {
  const marks = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('ondalume:'));
  if (!marks.some((m) => m.name === 'ondalume:first-frame')) return void setTimeout(report, 20);
  const at = (ms) => Math.round(performance.timeOrigin + ms);
  const phases = { navigation: at(0) };
  const page = performance.getEntriesByType('navigation')[0];
  if (page) {
    phases.document = at(page.responseEnd);
    phases.parsed = at(page.domInteractive);
    phases.ready = at(page.domContentLoadedEventStart);
    if (page.loadEventStart > 0) phases.load = at(page.loadEventStart);
  }
  for (const p of performance.getEntriesByType('paint')) phases[p.name] = at(p.startTime);
  for (const m of marks) phases[m.name.slice('ondalume:'.length)] = at(m.startTime);
  console.log('startup-phases ' + JSON.stringify(phases));
})();
