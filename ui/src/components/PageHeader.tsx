import type { ComponentChildren } from 'preact';
import './PageHeader.css';

export interface PageHeaderProps {
  eyebrow: string;
  title: string;
  subtitle?: string;
  children?: ComponentChildren;
}

export function PageHeader({ eyebrow, title, subtitle, children }: PageHeaderProps) {
  return (
    <header class="page-header">
      <div class="page-heading">
        <span class="eyebrow">{eyebrow}</span>
        <h1>{title}</h1>
        {subtitle && <p class="page-sub">{subtitle}</p>}
      </div>
      {children && <div class="page-actions">{children}</div>}
    </header>
  );
}
