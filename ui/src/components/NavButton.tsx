import type { IconComponent } from '../icons';
import './NavButton.css';

export interface NavButtonProps {
  active: boolean;
  icon: IconComponent;
  label: string;
  onClick(): void;
  badge?: number;
}

export function NavButton({ active, icon: Icon, label, onClick, badge }: NavButtonProps) {
  return (
    <button type="button" class={active ? 'nav-btn active' : 'nav-btn'} aria-current={active ? 'page' : undefined} onClick={onClick}>
      <Icon size={18} class="nav-icon" aria-hidden="true" />
      <span class="nav-label">{label}</span>
      {badge !== undefined && badge > 0 && <span class="nav-badge">{badge}</span>}
    </button>
  );
}
