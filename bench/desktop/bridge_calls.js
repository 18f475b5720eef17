// Run in the main window by the test build (ONDALUME_DESKTOP_TEST_SCRIPT): 300 sequential
// bridge calls of an instant command, and as many fetches of the page's own document (0.5 kB,
// through its scheme) from the same page (the floor that one request through WebKit sets), taken in turns;
// writes the median of each to the console.
(async () => {
  const b = window.__ONDALUME__;
  const calls = 300;
  const file = location.href;
  const median = (list) => list.sort((x, y) => x - y)[Math.floor(list.length / 2)];
  const call = [], fetched = [];
  for (let i = 0; i < 20; i++) {  // warm both paths
    await b.invoke('get_recording', {});
    await (await fetch(file)).text();
  }
  for (let i = 0; i < calls; i++) {
    let start = performance.now();
    await b.invoke('get_recording', {});
    call.push(performance.now() - start);
    start = performance.now();
    await (await fetch(file)).text();
    fetched.push(performance.now() - start);
  }
  console.log('bridge-calls ' + JSON.stringify({ call: median(call), fetch: median(fetched) }));
})();
