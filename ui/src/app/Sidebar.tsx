import { Radio } from '../icons';
import { NavButton } from '../components/NavButton';
import { config } from '../shell/bridge';
import { useApp } from '../core/context';
import { VIEWS } from './registry';
import type { ViewDefinition } from '../core/views';
import './Sidebar.css';

function siteName(site: string): string {
  try {
    return new URL(site).host.replace(/^www\./, '');
  } catch {
    return site;
  }
}

export function Sidebar() {
  const app = useApp();
  const current = app.state.view.value;
  const button = (v: ViewDefinition) => (
    <NavButton
      key={v.id}
      active={current === v.id}
      icon={v.icon}
      label={v.label}
      badge={v.badge?.(app)}
      onClick={() => {
        v.onNavigate?.(app);
        app.navigate(v.id);
      }}
    />
  );
  return (
    <aside class="sidebar">
      <button type="button" class="brand" onClick={() => app.navigate('radios')}>
        <span class="brand-mark">
          <Radio size={20} aria-hidden="true" />
        </span>
        <span class="brand-text">
          <strong>Ondalume</strong>
          <small>Seu rádio, do seu jeito</small>
        </span>
      </button>
      <nav class="nav-group" aria-label="Principal">
        {VIEWS.filter((v) => v.group === 'upper').map(button)}
      </nav>
      <div class="sidebar-gap" />
      <nav class="nav-group" aria-label="Aplicativo">
        {VIEWS.filter((v) => v.group === 'lower').map(button)}
      </nav>
      <div class="sidebar-status">
        <span class="status-dot" />
        <span class="status-text">
          <strong>{siteName(config.site)}</strong>
          <small>Lista local disponível</small>
        </span>
      </div>
    </aside>
  );
}
