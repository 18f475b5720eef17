// Run in the main window by the test build (ONDALUME_DESKTOP_TEST_SCRIPT): once the page's first
// frame is marked, writes the start-up marks to the console as epoch milliseconds, beside the
// navigation's start and the moment the document had arrived.
(function report() {
  const marks = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('ondalume:'));
  if (!marks.some((m) => m.name === 'ondalume:first-frame')) return void setTimeout(report, 20);
  const at = (ms) => Math.round(performance.timeOrigin + ms);
  const phases = { navigation: at(0) };
  const page = performance.getEntriesByType('navigation')[0];
  if (page) phases.document = at(page.responseEnd);
  for (const m of marks) phases[m.name.slice('ondalume:'.length)] = at(m.startTime);
  console.log('startup-phases ' + JSON.stringify(phases));
})();
