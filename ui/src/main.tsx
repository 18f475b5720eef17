import { render } from 'preact';
import './styles/global.css';
import { initTheme } from './theme/theme';
import { windowLabel } from './shell/bridge';
import { App } from './app/App';

initTheme();
const root = document.getElementById('app');
if (root) {
  if (windowLabel() === 'mini') {
    root.textContent = '';
  } else {
    render(<App />, root);
  }
}
