export function App() {
  return <div class="app-shell">Ondalume</div>;
}
